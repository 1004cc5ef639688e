#!/bin/bash
# The song tools: dump-song compiles back to the built-in arrays, audio and patch write
# 16-bit stereo WAV files at 44100 Hz, bad arguments exit with 2.
set -u
tool="$2"
contentc="$(dirname "$tool")/sillow-contentc"
generated="$(dirname "$tool")/generated/song_data.cpp"
data="$(cd "$(dirname "$0")/../data/songs" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$tool" dump-song > "$work/dump.song" || fail "dump-song exited $?"
# A dump that cannot be written is no success.
"$tool" dump-song > /dev/full 2> "$work/full.err"
rc=$?
[ $rc -eq 1 ] || fail "dump-song to a full disk exited $rc, expected 1"
grep -qxF "sillow-tool: cannot write to standard output: No space left on device" "$work/full.err" ||
  fail "dump-song to a full disk: $(cat "$work/full.err")"
"$contentc" song "$work/dump.song" "$work/dump.cpp" || fail "the dump does not compile"
if [ -f "$generated" ]; then
  cmp -s <(tail -n +2 "$work/dump.cpp") <(tail -n +2 "$generated") || fail "the dump compiles to other arrays"
fi

wav_format() { od -A n -t u2 -j 22 -N 2 "$1" | tr -d ' '; od -A n -t u4 -j 24 -N 4 "$1" | tr -d ' '; od -A n -t u2 -j 34 -N 2 "$1" | tr -d ' '; }
check_wav() {
  [ "$(head -c 4 "$1")" = "RIFF" ] || fail "$1 is no RIFF file"
  [ "$(wav_format "$1" | tr '\n' ' ')" = "2 44100 16 " ] || fail "$1 is not 16-bit stereo at 44100 Hz"
}

"$tool" audio --channel 0 "$work/solo.wav" 2> "$work/audio.err" || fail "audio --channel 0 exited $?"
check_wav "$work/solo.wav"
[ ! -s "$work/audio.err" ] || fail "audio drew progress on a non-terminal: $(cat "$work/audio.err")"
# 7803782 frames of 4 bytes after the 44-byte header.
[ "$(stat -c %s "$work/solo.wav")" = "$((44 + 4 * 7803782))" ] || fail "audio length is not the song length"

"$tool" patch "$data/patch-lead.song" --notes "60@0:1.5 64@0.5:1" "$work/patch.wav" || fail "patch exited $?"
check_wav "$work/patch.wav"

# --song: the fixture's 32 rows at tempo 138 plus the 10-second tail, as the show renders it.
"$tool" audio --song "$data/two-channels.song" "$work/fixture.wav" || fail "audio --song exited $?"
check_wav "$work/fixture.wav"
[ "$(stat -c %s "$work/fixture.wav")" = "$((44 + 4 * (153391 + 441000)))" ] || fail "audio --song length is not the fixture's"
"$tool" patch --song "$data/two-channels.song" --channel 1 --notes "36@0:0.5" "$work/bass.wav" || fail "patch --channel exited $?"
check_wav "$work/bass.wav"
"$tool" patch --song "$data/two-channels.song" --notes "36@0:0.5" "$work/x.wav" 2>/dev/null
[ $? -eq 1 ] || fail "patch of a two-channel song without --channel did not fail"
sed 's/^patterns 4/patterns many/' "$data/two-channels.song" > "$work/typo.song"
"$tool" audio --song "$work/typo.song" "$work/typo.wav" 2> "$work/typo.err"
[ $? -eq 1 ] || fail "audio --song with a typo did not exit 1"
grep -q "typo.song:5: " "$work/typo.err" || fail "audio --song typo: no file:line message: $(cat "$work/typo.err")"
[ ! -e "$work/typo.wav" ] || fail "audio --song with a typo wrote its output"

# A folder or an empty file where a song is expected: said so, not a parse error at line 1.
mkdir "$work/folder.song"
: > "$work/empty.song"
for args in "audio --song $work/folder.song x.wav|$work/folder.song is a directory" \
            "audio --song $work/empty.song x.wav|$work/empty.song is empty" \
            "patch $work/folder.song --notes 60@0:1 x.wav|$work/folder.song is a directory"; do
  "$tool" ${args%%|*} > /dev/null 2> "$work/err.txt"
  rc=$?
  [ $rc -eq 1 ] || fail "'${args%%|*}' exited $rc, expected 1"
  grep -qxF "sillow-tool: ${args#*|}" "$work/err.txt" || fail "'${args%%|*}': $(cat "$work/err.txt")"
done

# A bad note list names the note and what is wrong with it.
for case in "60@0:1 200@0:1|bad note '200@0:1': NOTE must be 0 to 127 or a name such as C-4" \
            "60@0:1/200|bad note '60@0:1/200': VELOCITY must be 0 to 127" \
            "60@x:1|bad note '60@x:1': START is not a number" \
            "60@0:4000|bad note '60@0:4000': it must start at 0 s or later, last longer than 0 s and end within 3600 s"; do
  "$tool" patch "$data/patch-lead.song" --notes "${case%%|*}" "$work/x.wav" > /dev/null 2> "$work/err.txt"
  rc=$?
  [ $rc -eq 2 ] || fail "patch --notes '${case%%|*}' exited $rc, expected 2"
  grep -qxF "sillow-tool: ${case#*|}" "$work/err.txt" || fail "patch --notes '${case%%|*}': $(head -1 "$work/err.txt")"
done

for args in "audio" "audio --channel 99 x.wav" "audio --bogus x.wav" "patch $data/patch-lead.song x.wav" \
            "patch $data/patch-lead.song --notes 60@0 x.wav" "dump-song extra" \
            "patch --song $data/two-channels.song --channel 2 --notes 60@0:1 x.wav"; do
  "$tool" $args > /dev/null 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "'$args' exited $rc, expected 2"
done

if [ $failures -eq 0 ]; then echo "song tools: all checks passed"; fi
exit $failures
