# Shared set-up of the headless tool tests: TOOL (the sillow-tool given as second argument),
# DATA (tests/data), a private working folder WORK made current and removed at exit, no
# X display, and fail.

TOOL=$(readlink -f "$2")
DATA=$(cd "$(dirname "$0")/../data" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
unset DISPLAY
cd "$WORK" || exit 1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
