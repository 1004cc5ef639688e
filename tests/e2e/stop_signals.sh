#!/usr/bin/env bash
# Ctrl+C (SIGINT) and SIGTERM while the loading screen shows end the show within a second,
# through the normal shutdown (exit code 0), rather than after the loading and its fade.
# usage: stop_signals.sh SILLOW SILLOW_TOOL
set -u
SILLOW=$(readlink -f "$1")
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

loading_shown() { precalc_pixels && [ "$LIT" -gt 100 ]; }

for signal in INT TERM; do
  launch_show
  QUESTION=$(wait_window "Start FullScreen?") || fail "no full-screen question"
  press "$QUESTION" Escape
  WINDOW=$(wait_window "Sillow") || fail "no show window"
  wait_for 60 loading_shown || fail "no loading screen"
  kill -s "$signal" "$SHOW_PID"
  SENT=$(date +%s%N)
  wait_exit
  ELAPSED_MS=$((($(date +%s%N) - SENT) / 1000000))
  [ "$CODE" = 0 ] || fail "SIG$signal while loading: exit code $CODE, expected 0"
  # The fade alone lasts three seconds; a show that waited for it took longer than this.
  [ "$ELAPSED_MS" -lt 2500 ] || fail "SIG$signal while loading: the show took $ELAPSED_MS ms to end"
done

echo "stop_signals: ok"
