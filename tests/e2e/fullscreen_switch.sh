#!/usr/bin/env bash
# Full screen on a display that offers 1920 x 1080 (Xvfb at that size). The switch holds:
# the show plays full screen with the cursor hidden. The switch fails once the
# window is shown (SILLOW_FULLSCREEN_FAILS): the fallback question appears; No closes after
# "Program Will Now Close." with exit code 0; Yes goes on in a framed, resizable window of
# the show's client size with the cursor shown, and the show plays.
# usage: fullscreen_switch.sh SILLOW SILLOW_TOOL
set -u
SILLOW=$(readlink -f "$1")
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb 1920x1080x24
make_motif_atom
# Thirty seconds of cached silence spare the song render, so the show starts at once.
head -c $((30 * 44100 * 4)) /dev/zero >"$WORK/music.dat"

answer_yes_to_fullscreen() {
  launch_show --cachemusic
  QUESTION=$(wait_window "Start FullScreen?") || fail "no full-screen question"
  press "$QUESTION" Return  # Return answers Yes
}
cursor_hidden() { ! cursor_visible; }

# The switch holds.
answer_yes_to_fullscreen
WINDOW=$(wait_window "Sillow") || fail "no show window"
wait_for 60 scene_shown || fail "the show did not play full screen (mean luminance ${LUMA:-none} %)"
has_window "Vardo GL" && fail "fallback question although the switch held"
xdotool mousemove 960 540
wait_for 10 cursor_hidden || fail "the cursor shows over the full-screen window"
press "$WINDOW" Escape
wait_exit
[ "$CODE" = 0 ] || fail "Escape from full screen: exit code $CODE, expected 0"

export SILLOW_FULLSCREEN_FAILS=1

# The switch fails, No: the program closes through its shutdown.
answer_yes_to_fullscreen
FALLBACK=$(wait_window "Vardo GL") || fail "no fallback question when the switch failed"
press "$FALLBACK" Escape  # Escape answers No
CLOSING=$(wait_window "ERROR") || fail "no \"Program Will Now Close.\" box"
press "$CLOSING" Return
wait_exit
[ "$CODE" = 0 ] || fail "after \"Program Will Now Close.\": exit code $CODE, expected 0"

# The switch fails, Yes: the show plays in an ordinary window.
answer_yes_to_fullscreen
FALLBACK=$(wait_window "Vardo GL") || fail "no fallback question when the switch failed"
press "$FALLBACK" Return
WINDOW=$(wait_window "Sillow") || fail "no show window after choosing windowed mode"
wait_for 60 scene_shown || fail "the show did not play in the window (mean luminance ${LUMA:-none} %)"
GEOMETRY=$(xwininfo -id "$WINDOW")
PLACE=$(echo "$GEOMETRY" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
                                /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h "+" x "+" y}')
[ "$PLACE" = 1920x1080+0+0 ] || fail "client area is $PLACE, not 1920x1080+0+0"
[ "$(decorations "$WINDOW")" = 1 ] || fail "the window asks for no frame"
size_unlimited "$WINDOW" || fail "the window limits its size: $(xprop -id "$WINDOW" WM_NORMAL_HINTS)"
xdotool mousemove 960 540
wait_for 10 cursor_visible || fail "the cursor stays hidden over the window"
wait_for 30 scene_moved || fail "the frames did not change (RMS difference ${DIFF:-none})"
press "$WINDOW" Escape
wait_exit
[ "$CODE" = 0 ] || fail "Escape: exit code $CODE, expected 0"

echo "fullscreen_switch: ok"
