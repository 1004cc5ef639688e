#!/usr/bin/env bash
# The examples under examples/: each scene renders something that is neither black nor
# blown out, and moves; each song sounds, clips nowhere and its notes end; both compile
# without a warning. content/README.md quotes the minimal scene and the one-instrument song
# as they are.
# usage: examples.sh SILLOW SILLOW_TOOL
set -u
source "$(dirname "$0")/lib/headless.sh"
EXAMPLES="$DATA/../../examples"
CONTENTC="$(dirname "$TOOL")/sillow-contentc"

for scene in minimal lit; do
  for t in 0 1.5; do
    "$TOOL" frame --time $t --size 160x90 --scene "$EXAMPLES/$scene.scene" "$scene-$t.png" 2>err.txt ||
      fail "$scene.scene: frame exited $? ($(cat err.txt))"
    [ ! -s err.txt ] || fail "$scene.scene: frame said $(cat err.txt)"
  done
  # Lit pixels cover a part of the picture, few of them white.
  LIT=$(convert "$scene-1.5.png" -colorspace gray -threshold 4% -format '%[fx:mean]' info:)
  WHITE=$(convert "$scene-1.5.png" -colorspace gray -threshold 98% -format '%[fx:mean]' info:)
  awk -v l="$LIT" -v w="$WHITE" 'BEGIN { exit !(l > 0.03 && w < 0.01) }' ||
    fail "$scene.scene: $LIT of the picture lit, $WHITE white"
  [ "$(compare -metric AE "$scene-0.png" "$scene-1.5.png" null: 2>&1)" != 0 ] || fail "$scene.scene does not move"
done

for song in one-instrument drums; do
  "$CONTENTC" song "$EXAMPLES/$song.song" song.cpp 2>err.txt || fail "$song.song does not compile: $(cat err.txt)"
  [ ! -s err.txt ] || fail "$song.song: the compiler said $(cat err.txt)"
  "$TOOL" meter --song "$EXAMPLES/$song.song" >meter.txt || fail "$song.song: meter exited $?"
  grep -qx 'clipped samples *0' meter.txt || fail "$song.song clips: $(cat meter.txt)"
  LUFS=$(sed -n 's/^integrated loudness *\(-[0-9.]*\) LUFS$/\1/p' meter.txt)
  awk -v l="$LUFS" 'BEGIN { exit !(l != "" && l > -35) }' || fail "$song.song is silent or nearly: '$LUFS' LUFS"
done
"$TOOL" patch "$EXAMPLES/one-instrument.song" --notes "60@0:1 64@0.5:1" note.wav 2>err.txt || fail "patch exited $?"
[ ! -s err.txt ] || fail "one-instrument.song: patch warned $(cat err.txt)"

for example in minimal.scene one-instrument.song; do
  python3 - "$EXAMPLES/$example" "$DATA/../../content/README.md" <<'PY' || fail "content/README.md does not quote examples/$example"
import sys
sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())
PY
done
exit 0
