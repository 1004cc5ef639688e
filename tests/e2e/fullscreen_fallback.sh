#!/usr/bin/env bash
# Full screen on a display without a 1920 x 1080 mode (Xvfb at 1920 x 1200): the fallback
# question appears; No closes after "Program Will Now Close." with exit code 0, Yes goes on
# in a window. Closing the first question without answering keeps full screen.
# usage: fullscreen_fallback.sh SILLOW SILLOW_TOOL
set -u
SILLOW=$(readlink -f "$1")
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

answer_yes_to_fullscreen() {
  launch_show
  QUESTION=$(wait_window "Start FullScreen?") || fail "no full-screen question"
  press "$QUESTION" Return  # Return answers Yes
  FALLBACK=$(wait_window "Vardo GL") || fail "no fallback question for the missing display mode"
}

# No: the program closes.
answer_yes_to_fullscreen
press "$FALLBACK" Escape
CLOSING=$(wait_window "ERROR") || fail "no \"Program Will Now Close.\" box"
press "$CLOSING" Return
wait_exit
[ "$CODE" = 0 ] || fail "after \"Program Will Now Close.\": exit code $CODE, expected 0"

# Yes: the show goes on in a window of the show's client size.
answer_yes_to_fullscreen
press "$FALLBACK" Return
WINDOW=$(wait_window "Sillow") || fail "no show window after choosing windowed mode"
GEOMETRY=$(xwininfo -id "$WINDOW")
WIDTH=$(echo "$GEOMETRY" | awk '/^ *Width:/ {print $2}')
HEIGHT=$(echo "$GEOMETRY" | awk '/^ *Height:/ {print $2}')
[ "$WIDTH" = 1920 ] && [ "$HEIGHT" = 1080 ] || fail "client area is ${WIDTH}x${HEIGHT}, not 1920x1080"
press "$WINDOW" Escape  # during loading: acted on once the loop runs
wait_exit
[ "$CODE" = 0 ] || fail "Escape: exit code $CODE, expected 0"

# Closing the question without answering keeps full screen, so the fallback question follows.
launch_show
QUESTION=$(wait_window "Start FullScreen?") || fail "no full-screen question"
wait_mapped "$QUESTION"
close_window "$QUESTION"
FALLBACK=$(wait_window "Vardo GL") || fail "closing the full-screen question did not keep full screen"
press "$FALLBACK" Escape
CLOSING=$(wait_window "ERROR") || fail "no \"Program Will Now Close.\" box"
press "$CLOSING" Return
wait_exit
[ "$CODE" = 0 ] || fail "after \"Program Will Now Close.\": exit code $CODE, expected 0"

echo "fullscreen_fallback: ok"
