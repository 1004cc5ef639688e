#!/usr/bin/env bash
# The real show under Xvfb: answer No to the full-screen question, check the window's client
# size, that it sets no size limits and the loading screen, end with Escape; a second run
# ends by closing the window; a third, without a display, ends with a message.
# usage: show_window.sh SILLOW SILLOW_TOOL
set -u
SILLOW=$(readlink -f "$1")
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

start_show() {
  launch_show
  QUESTION=$(wait_window "Start FullScreen?") || fail "no full-screen question"
  press "$QUESTION" Escape  # Escape answers No
  WINDOW=$(wait_window "Sillow") || fail "no show window after answering No"
}

precalc_shown() { precalc_pixels && [ "$LIT" -gt 100 ] && PEAK=$LIT; }
precalc_fading() { precalc_pixels && [ $((2 * LIT)) -lt "$PEAK" ]; }

# Run 1: the window, the loading screen, Escape.
start_show
wait_for 60 precalc_shown || fail "no lit pixels where the loading screen draws \"precalc\" (lit: ${LIT:-none})"

GEOMETRY=$(xwininfo -id "$WINDOW")
WIDTH=$(echo "$GEOMETRY" | awk '/^ *Width:/ {print $2}')
HEIGHT=$(echo "$GEOMETRY" | awk '/^ *Height:/ {print $2}')
[ "$WIDTH" = 1920 ] && [ "$HEIGHT" = 1080 ] || fail "client area is ${WIDTH}x${HEIGHT}, not 1920x1080"

# The window can be resized and maximised: no size limits in its hints.
HINTS=$(xprop -id "$WINDOW" WM_NORMAL_HINTS)
echo "$HINTS" | grep -Eq "minimum size|maximum size" && fail "the window limits its size: $HINTS"

# The text fades once loading is done; Escape then ends the show from its message loop.
wait_for 60 precalc_fading || fail "the loading text did not fade (lit: ${LIT:-none} of $PEAK)"
press "$WINDOW" Escape
wait_exit
[ "$CODE" = 0 ] || fail "Escape: exit code $CODE, expected 0"

# Run 2: closing the window ends the show.
start_show
wait_mapped "$WINDOW"
close_window "$WINDOW"
wait_exit
[ "$CODE" = 0 ] || fail "close: exit code $CODE, expected 0"

# Run 3: without a display the show says so and ends, rather than playing where nobody sees it.
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$SILLOW") >"$WORK/show.log" 2>&1 &
SHOW_PID=$!
wait_exit
[ "$CODE" = 0 ] || fail "without a display: exit code $CODE, expected 0"
grep -q "Failed To Register The Window Class." "$WORK/show.log" || fail "without a display: no message"

echo "show_window: ok"
