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
  echo "  windows: $(xwininfo -root -tree 2>/dev/null | grep -o '"[^"]*":' | tr '\n' ' ')" >&2
  if [ -n "$SHOW_PID" ] && ! kill -0 "$SHOW_PID" 2>/dev/null; then
    wait "$SHOW_PID"
    echo "  the show had ended with exit code $?" >&2
  fi
  [ -f "$WORK/show.log" ] && sed 's/^/  sillow: /' "$WORK/show.log" >&2
  exit 1
}

# Runs a command every 0.1 s until it succeeds or TIMEOUT seconds have passed; its status
# is the command's last. Every wait of the window tests goes through here, so a loaded
# machine only makes them slower, never wrong. SILLOW_TIMEOUT_SCALE (set by the sanitizer
# build, whose executables run many times slower) multiplies every TIMEOUT.
wait_for() {  # timeout command...
  local deadline=$((SECONDS + $1 * ${SILLOW_TIMEOUT_SCALE:-1}))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

xvfb_ready() {
  [ -s "$WORK/display" ] || { kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended ($(cat "$WORK/xvfb.log"))"; return 1; }
  export DISPLAY=":$(head -1 "$WORK/display")"
  xdpyinfo >/dev/null 2>&1
}

# Starts Xvfb on a free display of its own choosing: it writes the number once it accepts
# connections, so two test runs at the same time never share a display. The screen is
# 1920x1200x24 unless given, a size that offers no 1920 x 1080 display mode; further
# arguments go to Xvfb. The server never resets when its last client leaves, as a desktop's
# does not: a connection made while it resets is refused.
start_xvfb() {  # [screen [option...]]
  Xvfb -displayfd 3 -screen 0 "${1:-1920x1200x24}" -noreset "${@:2}" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_for 30 xvfb_ready || fail "Xvfb did not start ($(cat "$WORK/xvfb.log"))"
}

window_id() {  # title
  xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | head -1 | awk '{print $1}'
}

# Id of the top-level window with exactly this title, waiting up to 60 s.
# (xwininfo, since xdotool's name search misses UTF-8 titles.)
has_window() { [ -n "$(window_id "$1")" ]; }
wait_window() {
  wait_for 60 has_window "$1" && window_id "$1"
}

mapped() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
take_focus() {
  xdotool windowfocus "$1" 2>/dev/null
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]
}

# Waits until the window is on screen: a window listed in the tree may not be mapped yet,
# and a key or close request sent before then goes nowhere.
wait_mapped() {
  wait_for 60 mapped "$1" || fail "window $1 was never mapped"
}

# Presses a key in a window once it is on screen and has the focus.
press() {  # window key
  wait_mapped "$1"
  wait_for 30 take_focus "$1" || fail "window $1 never took the focus"
  xdotool key "$2"
}

# Sets LIT to the lit pixels where the loading screen draws "precalc": from 30 % of the width,
# between 30 % and 50 % of the height from the top.
precalc_pixels() {
  import -window root "$WORK/shot.png" 2>/dev/null || return 1
  LIT=$(convert "$WORK/shot.png" -crop 960x216+576+324 +repage -colorspace Gray -threshold 25% \
        -format "%[fx:mean*w*h]" info:)
  LIT=${LIT%.*}
}

# Mean luminance of the show window's client area, in percent, into LUMA; the window sits at
# the top left of the screen with its 1920x1080 client area.
shoot() {  # file
  import -window root -crop 1920x1080+0+0 +repage "$1" 2>/dev/null || return 1
  LUMA=$(convert "$1" -colorspace Gray -format "%[fx:int(100*mean+0.5)]" info:)
}
# A lit frame of the show in first.png.
scene_shown() { shoot "$WORK/first.png" && [ "$LUMA" -ge 10 ]; }
# A later frame, lit as well, that differs from the first by more than 2 % (RMS).
scene_moved() {
  shoot "$WORK/later.png" && [ "$LUMA" -ge 10 ] || return 1
  DIFF=$(compare -metric RMSE "$WORK/first.png" "$WORK/later.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  awk -v d="$DIFF" 'BEGIN { exit !(d > 0.02) }'
}

# Makes the atom _MOTIF_WM_HINTS, as a window manager does when it starts: SDL writes a
# window's decoration hints only once that atom exists (it stays, as the server never resets).
make_motif_atom() {
  python3 -c '
import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom(x.XOpenDisplay(None), b"_MOTIF_WM_HINTS", 0)'
}

# The decorations a window asks for in its Motif hints: 1 a frame, 0 none, empty when unset.
decorations() {  # window
  local value
  value=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | cut -d, -f3)
  [ -n "$value" ] && echo $((value))
}

# Whether a window's size hints let it take any size (SDL writes 0 and 2^31 - 1 as the
# limits of a resizable window).
size_unlimited() {  # window
  local hints
  hints=$(xprop -id "$1" WM_NORMAL_HINTS)
  ! echo "$hints" | grep "minimum size" | grep -vq ": 0 by 0$" &&
    ! echo "$hints" | grep "maximum size" | grep -vq ": 2147483647 by 2147483647$"
}

# Whether the mouse cursor at the pointer has any opaque pixel.
cursor_visible() {
  python3 -c '
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
xfixes = ctypes.CDLL("libXfixes.so.3")
class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]
x.XOpenDisplay.restype = ctypes.c_void_p
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
image = xfixes.XFixesGetCursorImage(x.XOpenDisplay(None)).contents
sys.exit(not any(image.pixels[i] >> 24 for i in range(image.width * image.height)))'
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

# Waits up to 60 s for the show to end; sets CODE to its exit code or "running".
show_ended() { ! kill -0 "$SHOW_PID" 2>/dev/null; }
wait_exit() {
  if ! wait_for 60 show_ended; then CODE=running; return; fi
  wait "$SHOW_PID"
  CODE=$?
  SHOW_PID=""
}

# Starts the show in WORK in the background with the dummy audio driver.
launch_show() {  # [arguments...]
  (cd "$WORK" && SDL_AUDIODRIVER=dummy exec "$SILLOW" "$@") >"$WORK/show.log" 2>&1 &
  SHOW_PID=$!
}
