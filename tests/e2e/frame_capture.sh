#!/usr/bin/env bash
# sillow-tool frame / frames: offscreen captures without an X server.
# usage: frame_capture.sh SILLOW SILLOW_TOOL
set -u
source "$(dirname "$0")/lib/headless.sh"

"$TOOL" frame --time 0 f.png 2>err.txt || fail "frame --time 0: exit $? ($(cat err.txt))"
[ "$(identify -format '%m %wx%h' f.png)" = "PNG 1920x1080" ] || fail "f.png is $(identify f.png)"

"$TOOL" frame --time 1.5 --size 320x180 small.png || fail "frame --size 320x180: exit $?"
[ "$(identify -format '%m %wx%h' small.png)" = "PNG 320x180" ] || fail "small.png is $(identify small.png)"

# Frames at 0, 0.1, ..., 0.9: ten of them.
"$TOOL" frames --from 0 --to 1 --fps 10 --size 64x36 --out dir || fail "frames --out dir: exit $?"
[ "$(ls dir | wc -l)" = 10 ] || fail "frames wrote $(ls dir | wc -l) files, expected 10"
[ "$(identify -format '%wx%h' dir/frame_00009.png)" = 64x36 ] || fail "dir/frame_00009.png has the wrong size"

BYTES=$("$TOOL" frames --from 2 --to 2.5 --fps 4 --size 16x8 --out - | wc -c)
[ "$BYTES" = $((2 * 16 * 8 * 3)) ] || fail "raw frames: $BYTES bytes, expected two RGB24 frames of 16x8"

"$TOOL" frames --from 2 --to 2.5 --fps 4 --size 16x8 --out - >/dev/full 2>err.txt
CODE=$?
[ "$CODE" = 1 ] && grep -qx 'sillow-tool: cannot write .*No space left on device' err.txt ||
  fail "raw frames to a full disk: exit $CODE ($(cat err.txt))"

# SIGTERM (as Ctrl+C) ends a long capture while it writes its frames.
"$TOOL" frames --from 0 --to 1000 --fps 30 --size 32x18 --out - >long.raw 2>/dev/null &
CAPTURE=$!
for _ in $(seq 600); do [ -s long.raw ] && break; sleep 0.1; done
[ -s long.raw ] || fail "the long capture wrote no frame"
kill -TERM "$CAPTURE"
for _ in $(seq 100); do kill -0 "$CAPTURE" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$CAPTURE" 2>/dev/null; then
  kill -KILL "$CAPTURE"
  fail "frames went on after SIGTERM"
fi

# Show time comes from the frame index, so a capture repeats byte for byte.
FIRST=$("$TOOL" frames --from 0 --to 3 --fps 2 --size 48x27 --out - | md5sum)
SECOND=$("$TOOL" frames --from 0 --to 3 --fps 2 --size 48x27 --out - | md5sum)
[ "$FIRST" = "$SECOND" ] || fail "two captures of the same frames differ"

# --scene and --song compile sources in the process: the fixture's corners show its cColor0.
"$TOOL" frame --time 0.5 --size 64x36 --scene "$DATA/tool/pulse.scene" --song "$DATA/songs/two-channels.song" \
  pulse.png 2>err.txt || fail "frame --scene: exit $? ($(cat err.txt))"
CORNER=$(convert pulse.png -format '%[fx:int(255*p{0,0}.r+0.5)],%[fx:int(255*p{0,0}.g+0.5)],%[fx:int(255*p{0,0}.b+0.5)]' info:)
[ "$CORNER" = "51,102,204" ] || fail "frame --scene: corner is $CORNER, expected the scene's cColor0 51,102,204"

# The show's own sources compiled in the process give the built-in picture, byte for byte.
CONTENT=$(cd "$DATA/../../content" && pwd)
"$TOOL" frame --time 2 --size 96x54 built-in.png || fail "frame --time 2: exit $?"
"$TOOL" frame --time 2 --size 96x54 --scene "$CONTENT/show.scene" --song "$CONTENT/show.song" sources.png ||
  fail "frame --scene show.scene: exit $?"
cmp -s built-in.png sources.png || fail "the show's sources compiled in the process give another picture"

# A typo in a source: its file:line message, exit code 1 and no output written.
sed 's/^node MinC/node MinCC/' "$DATA/tool/pulse.scene" >typo.scene
LINE=$(grep -n '^node MinCC' typo.scene | cut -d: -f1)
sed 's/^tempo 138/tempo fast/' "$DATA/songs/two-channels.song" >typo.song
SONG_LINE=$(grep -n '^tempo fast' typo.song | cut -d: -f1)
for args in "frame --time 0 --scene typo.scene out.png" "frames --from 0 --to 1 --fps 2 --scene typo.scene --out out" \
            "frame --time 0 --song typo.song out.png"; do
  # shellcheck disable=SC2086
  "$TOOL" $args >/dev/null 2>err.txt
  CODE=$?
  [ "$CODE" = 1 ] || fail "'$args': exit $CODE, expected 1"
  case "$args" in
    *typo.scene*) grep -q "^typo.scene:$LINE: " err.txt || fail "'$args': no typo.scene:$LINE message: $(cat err.txt)" ;;
    *) grep -q "^typo.song:$SONG_LINE: " err.txt || fail "'$args': no typo.song:$SONG_LINE message: $(cat err.txt)" ;;
  esac
  [ ! -e out.png ] && [ ! -e out ] || fail "'$args' wrote its output despite the error"
done
"$TOOL" frame --time 0 --scene missing.scene out.png >/dev/null 2>err.txt
[ $? = 1 ] && grep -q '^sillow-tool: cannot read missing.scene' err.txt || fail "missing --scene: $(cat err.txt)"

# Bad arguments: a usage message and exit code 2 (more frames than the limit of 10000000
# included, where counting them one by one would never end).
for args in "frames --from 1e17 --to 2e17 --fps 1e20 --out -" "frames --from 0 --to 1e6 --fps 11 --out -" \
            "frame f.png" "frame --time x f.png" "frame --time 0 --size 0x10 f.png" "frame --time 0" \
            "frame --time 0 --bogus 1 f.png" "frame --time 1e300 f.png" "frames --from 1 --to 0 --fps 10 --out -" \
            "frames --from 0 --to 1 --fps 0 --out -" "frames --from 0 --to 1 --fps 10"; do
  # shellcheck disable=SC2086
  timeout 20 "$TOOL" $args >/dev/null 2>err.txt
  CODE=$?
  [ "$CODE" = 2 ] || fail "'$args': exit $CODE, expected 2"
  grep -q '^usage: sillow-tool frame' err.txt || fail "'$args': no usage message"
done

echo "frame_capture: ok"
