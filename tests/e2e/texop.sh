#!/bin/bash
# sillow-tool texop: operators run offscreen into PNGs, chained through --input0; bad usage exits 2.
set -u
tool="$2"
shaders="$(cd "$(dirname "$0")/../../content/shaders" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

pixel() {  # pixel FILE X Y -> "r,g,b,a" with 8-bit channels
  convert "$1" -depth 8 -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)],%[fx:int(255*p{$2,$3}.a+0.5)]" info:
}

"$tool" texop CircleGen fRadius=0.5 --size 64x32 --shaders "$shaders" "$work/circle.png" || fail "CircleGen exited $?"
[ "$(identify -format '%wx%h' "$work/circle.png")" = 64x32 ] || fail "size is not 64x32"
[ "$(pixel "$work/circle.png" 0 0)" = "0,0,0,255" ] || fail "corner is not opaque black: $(pixel "$work/circle.png" 0 0)"
centre="$(pixel "$work/circle.png" 32 16)"
[ "${centre%%,*}" -ge 245 ] || fail "centre is not near white: $centre"

"$tool" texop Invert --input0 "$work/circle.png" --size 64x32 --shaders "$shaders" "$work/inverted.png" \
  || fail "Invert exited $?"
[ "$(pixel "$work/inverted.png" 0 0)" = "255,255,255,255" ] || fail "inverted corner: $(pixel "$work/inverted.png" 0 0)"

# Offset up by half without wrapping: the lower half samples below the input and becomes transparent.
"$tool" texop Offset fXOffset=0 fYOffset=0.5 iXWrap=1 iYWrap=0 --input0 "$work/inverted.png" --size 64x32 \
  --shaders "$shaders" "$work/offset.png" || fail "Offset exited $?"
[ "$(pixel "$work/offset.png" 5 28)" = "0,0,0,0" ] || fail "uncovered part not transparent: $(pixel "$work/offset.png" 5 28)"
[ "$(pixel "$work/offset.png" 5 3)" = "$(pixel "$work/inverted.png" 5 19)" ] || fail "upper half is not the input 16 rows lower"

"$tool" texop Mix iColorOp=0 iAlphaOp=2 --input0 "$work/circle.png" --input1 "$work/inverted.png" --size 16x16 \
  --shaders "$shaders" "$work/sum.png" || fail "Mix exited $?"
[ "$(pixel "$work/sum.png" 8 8)" = "255,255,255,255" ] || fail "circle + inverted circle is not white"

"$tool" texop LinearColor cColor0=1,0,0,1 cColor1=0,0,1,1 --input0 "$work/circle.png" --size 64x32 \
  --shaders "$shaders" "$work/colour.png" || fail "LinearColor exited $?"
[ "$(pixel "$work/colour.png" 0 0)" = "255,0,0,255" ] || fail "colour parameter: $(pixel "$work/colour.png" 0 0)"

expect_exit() {  # expect_exit CODE ARGS...
  local code="$1"; shift
  "$tool" texop "$@" 2>"$work/err"
  local got=$?
  [ "$got" = "$code" ] || fail "texop $* exited $got, expected $code"
  grep -q '^sillow-tool: ' "$work/err" || fail "texop $* gave no message"
}
expect_exit 2 Bogus --shaders "$shaders" "$work/x.png"
expect_exit 2 CircleGen fRadiu=0.5 --shaders "$shaders" "$work/x.png"
expect_exit 2 CircleGen fRadius=wide --shaders "$shaders" "$work/x.png"
expect_exit 2 CircleGen --size 0x4 --shaders "$shaders" "$work/x.png"
expect_exit 2 CircleGen --input7 "$work/circle.png" "$work/x.png"
expect_exit 1 Invert --input0 "$work/missing.png" --shaders "$shaders" "$work/x.png"
expect_exit 1 Invert --shaders "$work/none" "$work/x.png"

# Values that do not fit their parameter's type, and inputs that are no PNG: the reason.
expect_message() {  # expect_message CODE MESSAGE ARGS...
  local code="$1" message="$2"; shift 2
  expect_exit "$code" "$@"
  grep -qF "sillow-tool: $message" "$work/err" || fail "texop $*: no '$message' but: $(cat "$work/err")"
}
mkdir "$work/folder.png"
: > "$work/empty.png"
echo "not an image" > "$work/text.png"
expect_message 2 "CircleGen has no parameter 'fRadiu' (did you mean 'fRadius'?) (its parameters: fRadius)" CircleGen fRadiu=0.5 --shaders "$shaders" "$work/x.png"
expect_message 2 "value '1e39' for fRadius does not fit a single-precision float" CircleGen fRadius=1e39 --shaders "$shaders" "$work/x.png"
expect_message 2 "value '1e20' for iSeed does not fit an integer" PerlinNoise iSeed=1e20 --shaders "$shaders" "$work/x.png"
expect_message 2 "value '-2147483649' for iSeed does not fit an integer" PerlinNoise iSeed=-2147483649 --shaders "$shaders" "$work/x.png"
expect_message 2 "value '0,1e39' for cColor1 does not fit a single-precision float" LinearColor cColor1=0,1e39 --shaders "$shaders" "$work/x.png"
"$tool" texop PerlinNoise iSeed=2147483647 fHeight=3e38 --size 8x8 --shaders "$shaders" "$work/x.png" || fail "the largest values were refused"
expect_message 1 "$work/folder.png is a directory" Invert --input0 "$work/folder.png" --shaders "$shaders" "$work/x.png"
expect_message 1 "$work/empty.png is empty" Invert --input0 "$work/empty.png" --shaders "$shaders" "$work/x.png"
mkdir -p "$work/edits/CircleGen.glsl" && cp "$shaders/op_vertex.glsl" "$work/edits/"
expect_message 1 "cannot read $work/edits/CircleGen.glsl" CircleGen --shaders "$work/edits" "$work/x.png"
expect_message 1 "$work/text.png is not a PNG file" Invert --input0 "$work/text.png" --shaders "$shaders" "$work/x.png"
echo "texop: ok"
