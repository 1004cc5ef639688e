#!/bin/bash
# Content that once crashed, hung or exhausted the engine (tests/data/fuzz/), through the
# tools' --song and --scene paths: each is refused with its file:line message and exit 1,
# and a song too long for the memory the process may take is an error, not an abort.
set -u
tool="$2"
data="$(cd "$(dirname "$0")/../data" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# file:line: parameter 'X' of NODE must be between A and B
refusal='^[^:]*:[0-9]*: parameter .* of [A-Za-z0-9]* must be between '

for song in "$data"/fuzz/songs/*.song; do
  name=$(basename "$song")
  [ "$name" = long-99x4524.song ] && continue
  for command in "audio --song $song $work/out.wav" "patch $song --notes 60@0:0.5 $work/out.wav"; do
    timeout 60 "$tool" $command > /dev/null 2> "$work/err.txt"
    rc=$?
    [ $rc -eq 1 ] || fail "$name: ${command%% *} exited $rc, expected 1"
    grep -q "$refusal" "$work/err.txt" || fail "$name: ${command%% *}: $(head -1 "$work/err.txt")"
  done
done

for scene in "$data"/fuzz/scenes/*.scene; do
  name=$(basename "$scene")
  timeout 60 "$tool" frame --time 0 --size 32x18 --scene "$scene" "$work/out.png" > /dev/null 2> "$work/err.txt"
  rc=$?
  [ $rc -eq 1 ] || fail "$name: frame exited $rc, expected 1"
  grep -q "$refusal" "$work/err.txt" || fail "$name: frame: $(head -1 "$work/err.txt")"
done
[ ! -e "$work/out.wav" ] && [ ! -e "$work/out.png" ] || fail "a refused input left an output"

# 99 positions of 4524 rows: 8 GB of samples in a process limited to 4 GB of address space.
# The sanitizers reserve more address space than that for themselves.
if nm -D "$tool" 2>/dev/null | grep -q __asan_init || nm "$tool" 2>/dev/null | grep -q __asan_init; then
  echo "PASS (the memory limit is left out under the sanitizers)"
  [ $failures -eq 0 ] && exit 0 || exit 1
fi
(ulimit -v $((4 << 20)); "$tool" audio --song "$data/fuzz/songs/long-99x4524.song" "$work/long.wav") \
  > /dev/null 2> "$work/err.txt"
rc=$?
[ $rc -eq 1 ] || fail "the long song exited $rc under a 4 GB limit, expected 1"
grep -qxF "sillow-tool: audio: out of memory: the content needs more than this process can allocate" "$work/err.txt" ||
  fail "the long song: $(head -1 "$work/err.txt")"
[ -z "$(ls -A "$work" | grep -v err.txt)" ] || fail "the long song left $(ls -A "$work")"

[ $failures -eq 0 ] && echo "PASS" || exit 1
