#!/usr/bin/env bash
# The real show under Xvfb plays: from the loading screen into the first scene, whose frames
# are lit and move; Escape ends it.
# usage: show_plays.sh SILLOW SILLOW_TOOL
set -u
SILLOW=$(readlink -f "$1")
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

loading_shown() { shoot "$WORK/loading.png" && [ "$LUMA" -lt 3 ] && precalc_lit; }
# The loading screen draws "precalc" from 30 % of the width, between 30 % and 50 % of the height.
precalc_lit() {
  LIT=$(convert "$WORK/loading.png" -crop 960x216+576+324 +repage -colorspace Gray -threshold 25% \
        -format "%[fx:int(mean*w*h)]" info:)
  [ "$LIT" -gt 100 ]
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
