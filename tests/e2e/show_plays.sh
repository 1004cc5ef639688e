#!/usr/bin/env bash
# The real show under Xvfb plays: from the loading screen into the first scene, whose frames
# are lit and move; Escape ends it.
# usage: show_plays.sh SILLOW SILLOW_TOOL
set -u
SILLOW=$(readlink -f "$1")
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

# Mean luminance of the window's client area, in percent; the window sits at the top left
# of the 1920x1200 screen with its 1920x1080 client area.
shoot() {  # file
  import -window root -crop 1920x1080+0+0 +repage "$1" 2>/dev/null || return 1
  LUMA=$(convert "$1" -colorspace Gray -format "%[fx:int(100*mean+0.5)]" info:)
}
loading_shown() { shoot "$WORK/loading.png" && [ "$LUMA" -lt 3 ] && precalc_lit; }
# The loading screen draws "precalc" from 30 % of the width, between 30 % and 50 % of the height.
precalc_lit() {
  LIT=$(convert "$WORK/loading.png" -crop 960x216+576+324 +repage -colorspace Gray -threshold 25% \
        -format "%[fx:int(mean*w*h)]" info:)
  [ "$LIT" -gt 100 ]
}
scene_shown() { shoot "$WORK/first.png" && [ "$LUMA" -ge 10 ]; }
# A later frame, lit as well, that differs from the first by more than 2 % (RMS).
scene_moved() {
  shoot "$WORK/later.png" && [ "$LUMA" -ge 10 ] || return 1
  DIFF=$(compare -metric RMSE "$WORK/first.png" "$WORK/later.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  awk -v d="$DIFF" 'BEGIN { exit !(d > 0.02) }'
}

launch_show
QUESTION=$(wait_window "Start FullScreen?") || fail "no full-screen question"
press "$QUESTION" Escape
WINDOW=$(wait_window "Sillow") || fail "no show window"
wait_for 120 loading_shown || fail "no loading screen (mean luminance ${LUMA:-none} %, lit ${LIT:-none})"
# The start-up renders the whole soundtrack first; then the show fades in.
wait_for 240 scene_shown || fail "the first scene never appeared (mean luminance ${LUMA:-none} %)"
wait_for 30 scene_moved || fail "the frames did not change (RMS difference ${DIFF:-none})"
press "$WINDOW" Escape
wait_exit
[ "$CODE" = 0 ] || fail "Escape: exit code $CODE, expected 0"
echo "show_plays: ok"
