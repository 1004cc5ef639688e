# Shared helpers of the window tests: a private Xvfb, window lookup, keys, close requests
# and the show's exit code. Source after setting SILLOW; call start_xvfb first.

WORK=$(mktemp -d)
XVFB_PID=""
SHOW_PID=""

cleanup() {
  [ -n "$SHOW_PID" ] && kill "$SHOW_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/show.log" ] && sed 's/^/  sillow: /' "$WORK/show.log" >&2
  exit 1
}

# Starts Xvfb on a free display of its own choosing: it writes the number once it accepts
# connections, so two test runs at the same time never share a display.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    if [ -s "$WORK/display" ]; then
      export DISPLAY=":$(head -1 "$WORK/display")"
      xdpyinfo >/dev/null 2>&1 && return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "Xvfb did not start ($(cat "$WORK/xvfb.log"))"
}

# Id of the top-level window with exactly this title, waiting up to 20 s.
# (xwininfo, since xdotool's name search misses UTF-8 titles.)
wait_window() {
  local id=""
  for _ in $(seq 200); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | head -1 | awk '{print $1}')
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Presses a key in a window once it is on screen and has the focus (a window listed in the
# tree may not be mapped yet, and a key sent before then goes nowhere).
press() {  # window key
  for _ in $(seq 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable" && break
    sleep 0.1
  done
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
  sleep 0.2
  xdotool key "$2"
}

# Sends WM_DELETE_WINDOW, as a window manager's close button does.
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 16)]
d = x.XOpenDisplay(None)
w = int(sys.argv[1], 16)
e = ClientMessage()
e.type = 33  # ClientMessage
e.window = w
e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.format = 32
e.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(d, w, 0, 0, ctypes.byref(e))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFlush(d)
PY
}

# Waits up to 20 s for the show to end; sets CODE to its exit code or "running".
wait_exit() {
  for _ in $(seq 200); do
    kill -0 "$SHOW_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$SHOW_PID" 2>/dev/null; then CODE=running; return; fi
  wait "$SHOW_PID"
  CODE=$?
  SHOW_PID=""
}

# Starts the show in the background with the dummy audio driver.
launch_show() {
  (cd "$WORK" && SDL_AUDIODRIVER=dummy exec "$SILLOW") >"$WORK/show.log" 2>&1 &
  SHOW_PID=$!
}
