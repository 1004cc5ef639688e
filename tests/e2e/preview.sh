#!/usr/bin/env bash
# sillow-tool preview --watch under Xvfb: a saved colour change in the scene and a saved
# shader change appear on screen without a restart; a saved typo is reported while the last
# good picture stays; Right moves the time 5 s on; a changed song is swapped in. The times are read from the status lines the preview prints on stdout
# (the same text as its overlay), the colours from screenshots.
# usage: preview.sh SILLOW SILLOW_TOOL
set -u
TOOL=$(readlink -f "$2")
DATA=$(cd "$(dirname "$0")/../data" && pwd)
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

# The colour operator's shader is a file of the test's own, beside the scene.
sed 's/"LinearColor.glsl"/"watch_color.glsl"/' "$DATA/tool/pulse.scene" >"$WORK/watch.scene"
cp "$(dirname "$0")/../../content/shaders/LinearColor.glsl" "$WORK/watch_color.glsl"
cp "$DATA/songs/two-channels.song" "$WORK/watch.song"
(cd "$WORK" && SDL_AUDIODRIVER=dummy exec "$TOOL" preview --scene watch.scene --song watch.song --watch) \
  >"$WORK/out.log" 2>"$WORK/err.log" &
SHOW_PID=$!
report() { sed 's/^/  preview: /' "$WORK/out.log" "$WORK/err.log" >&2; }

WINDOW=$(wait_window "Sillow preview") || { report; fail "no preview window"; }
wait_mapped "$WINDOW"
started() { grep -q '^preview: started' "$WORK/out.log"; }
wait_for 60 started || { report; fail "the preview never started playing"; }
# The song's instruments are played as check plays them: channel 1 of this one never ends.
endless() { [ "$(grep -c '^watch.song: channel 1: warning: 1 voice still sounds a minute' "$WORK/err.log")" -ge "$1" ]; }
endless 1 || { report; fail "the preview did not warn about the song's endless voice"; }

# The bottom-left corner shows the scene's cColor0 (the status line covers the top left).
corner() {
  import -window "$WINDOW" -crop 1x1+0+$(($(xwininfo -id "$WINDOW" | awk '/Height:/ {print $2}') - 1)) -depth 8 txt:- 2>/dev/null |
    tail -1 | sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p'
}
near() {  # near R G B: the corner is within 3 of that colour
  local c
  read -r -a c <<<"$(corner)"
  [ ${#c[@]} = 3 ] && [ $((${c[0]} - $1)) -le 3 ] && [ $(($1 - ${c[0]})) -le 3 ] && [ $((${c[1]} - $2)) -le 3 ] &&
    [ $(($2 - ${c[1]})) -le 3 ] && [ $((${c[2]} - $3)) -le 3 ] && [ $(($3 - ${c[2]})) -le 3 ]
}
wait_for 30 near 51 102 204 || { report; fail "the corner is $(corner), not the scene's 51 102 204"; }

# A saved colour change shows within seconds, from the same process.
sed -i 's/cColor0 0.2 0.4 0.8 1/cColor0 0.8 0.1 0.1 1/' "$WORK/watch.scene"
wait_for 10 near 204 25 25 || { report; fail "the new colour did not appear: the corner is $(corner)"; }
kill -0 "$SHOW_PID" 2>/dev/null || { report; fail "the preview ended"; }
[ "$(grep -c '^preview: started' "$WORK/out.log")" = 1 ] || { report; fail "the preview started again"; }

# So does a saved change to a shader text: red and blue trade places.
sed -i 's/gl_FragColor = \(.*\);/gl_FragColor = (\1).bgra;/' "$WORK/watch_color.glsl"
grep -q '\.bgra;' "$WORK/watch_color.glsl" || fail "the test could not edit the shader"
wait_for 10 near 25 25 204 || { report; fail "the shader change did not appear: the corner is $(corner)"; }

# A shader that does not compile: its log on stderr, the last good graph goes on drawing;
# mending the shader swaps it in again.
sed -i 's/\.bgra;/.bgra/' "$WORK/watch_color.glsl"
# The log names the shader file and its line, not the scene.
shader_reported() { grep -q '^watch_color.glsl:[0-9]*:[0-9]*: error' "$WORK/err.log"; }
wait_for 10 shader_reported || { report; fail "the shader's compile error was not reported"; }
for _ in 1 2 3; do near 25 25 204 || { report; fail "the picture changed after the shader error: $(corner)"; }; done
RELOADS=$(grep -c '^preview: scene reloaded' "$WORK/out.log")
sed -i 's/\.bgra$/.bgra;/' "$WORK/watch_color.glsl"
mended() { [ "$(grep -c '^preview: scene reloaded' "$WORK/out.log")" -gt "$RELOADS" ]; }
wait_for 10 mended || { report; fail "the mended shader was not swapped in"; }
near 25 25 204 || { report; fail "the mended shader shows $(corner)"; }

# A saved typo: the error on stderr and in the status line, the last good picture stays.
sed -i 's/^node MinC/node MinCC/' "$WORK/watch.scene"
LINE=$(grep -n '^node MinCC' "$WORK/watch.scene" | cut -d: -f1)
reported() { grep -q "^watch.scene:$LINE: unknown node type 'MinCC'" "$WORK/err.log"; }
wait_for 10 reported || { report; fail "the typo was not reported on stderr"; }
grep -q "error: watch.scene:$LINE: " "$WORK/out.log" || { report; fail "the status line shows no error"; }
for _ in 1 2 3; do near 25 25 204 || { report; fail "the picture changed after the typo: $(corner)"; }; done

# Home, then Right: the printed time moves from about 0 to about 5 s.
last_time() { grep -E '^preview: [0-9.]+ s' "$WORK/out.log" | tail -1 | awk '{print $2}'; }
lines() { grep -c '^preview: ' "$WORK/out.log"; }
printed_after() { [ "$(lines)" -gt "$1" ]; }
# keys KEY...: each pressed in turn, each answered by a new status line.
keys() { for key in "$@"; do
  BEFORE=$(lines)
  press "$WINDOW" "$key"
  wait_for 10 printed_after "$BEFORE" || { report; fail "no status line after $key"; }
done; }
keys Home
HOME_TIME=$(last_time)
keys Right
RIGHT_TIME=$(last_time)
awk -v a="$HOME_TIME" -v b="$RIGHT_TIME" 'BEGIN { exit !(a < 1 && b >= a + 5 && b < a + 6) }' ||
  { report; fail "Home showed $HOME_TIME s and Right $RIGHT_TIME s, not 5 s further"; }

# A saved song at tempo 70 renders in the background and is swapped in. Paused, Home and
# Right then give exactly 5 s: 23.3 rows of the new song (position 1, row 7), where the old
# one had passed its last position.
sed -i 's/^tempo 138/tempo 70/' "$WORK/watch.song"
swapped() { grep -q '^preview: song swapped in' "$WORK/out.log"; }
wait_for 30 swapped || { report; fail "the changed song was never swapped in"; }
endless 2 || { report; fail "the changed song's instruments were not checked"; }
keys space Home Right
grep -E '^preview: ' "$WORK/out.log" | tail -1 | grep -q '^preview: 5.00 s  position 1 row 7 .* paused' ||
  { report; fail "after the new song, paused at 5 s is not position 1 row 7"; }
# Page Down lands on the first row of the next position, and the status line says so (the
# song's live cursor, which adds up frame times, can still be on the row before).
keys Home Page_Down
grep -E '^preview: ' "$WORK/out.log" | tail -1 | grep -q '^preview: [0-9.]* s  position 1 row 0 .* paused' ||
  { report; fail "Page Down does not show position 1 row 0"; }

# Paused: . steps a frame on; S writes the frame on screen; = and - change the speed.
STEP_FROM=$(last_time)
keys period
awk -v a="$STEP_FROM" -v b="$(last_time)" 'BEGIN { d = b - a; exit !(d > 0.02 && d < 0.05) }' ||
  { report; fail "a frame step went from $STEP_FROM to $(last_time) s"; }
keys s
SHOT=$(grep -o 'screenshot sillow-[0-9.]*\.png' "$WORK/out.log" | tail -1 | cut -d' ' -f2)
[ -n "$SHOT" ] && [ "$(identify -format '%wx%h' "$WORK/$SHOT")" = "$(xwininfo -id "$WINDOW" | awk '/Width:/ {w = $2} /Height:/ {print w "x" $2}')" ] ||
  { report; fail "S wrote no screenshot of the window's size: '$SHOT'"; }
keys equal
grep -E '^preview: ' "$WORK/out.log" | tail -1 | grep -q 'speed 2x' || { report; fail "= did not double the speed"; }
keys minus
grep -E '^preview: ' "$WORK/out.log" | tail -1 | grep -qv 'speed' || { report; fail "- did not bring the speed back"; }
# A loop from 0 to 5 s, played for 7 s: the time is back inside it.
keys Home bracketleft Right bracketright Home space
sleep 7
keys Tab Tab
awk -v t="$(last_time)" 'BEGIN { exit !(t >= 0 && t < 5) }' || { report; fail "the loop let the time run on to $(last_time) s"; }
grep -E '^preview: ' "$WORK/out.log" | tail -1 | grep -q 'loop 0.00-5.00' || { report; fail "the status line shows no loop"; }
# Channel 1 soloed: its stems render in the background, then the mix is swapped in.
keys backslash Down o
mixed() { grep -q '^preview: mixed: .*channel 1  muted -  solo 1' "$WORK/out.log"; }
wait_for 60 mixed || { report; fail "soloing channel 1 never mixed"; }

press "$WINDOW" Escape
wait_exit
[ "$CODE" = 0 ] || { report; fail "Escape: exit code $CODE, expected 0"; }
# Bad sources and bad usage end before any window: exit 1 with the file:line message, exit 2.
"$TOOL" preview --scene "$WORK/watch.scene" >/dev/null 2>"$WORK/err.txt"
CODE=$?
[ "$CODE" = 1 ] && grep -q "watch.scene:$LINE: " "$WORK/err.txt" || fail "preview of a scene with a typo: exit $CODE, $(cat "$WORK/err.txt")"
"$TOOL" preview --from soon >/dev/null 2>"$WORK/err.txt"
CODE=$?
[ "$CODE" = 2 ] && grep -q '^usage: sillow-tool preview' "$WORK/err.txt" || fail "preview --from soon: exit $CODE"
env -u DISPLAY SDL_AUDIODRIVER=dummy "$TOOL" preview >/dev/null 2>"$WORK/err.txt"
CODE=$?
[ "$CODE" = 1 ] && grep -q '^sillow-tool: no display' "$WORK/err.txt" || fail "preview without a display: exit $CODE, $(cat "$WORK/err.txt")"
echo "preview: ok"
