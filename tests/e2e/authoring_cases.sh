#!/usr/bin/env bash
# What a new author ran into, writing a scene and a song from the docs alone: each case now
# works or says what is wrong, and where. One driver runs a command and checks its exit
# code and what it printed.
# usage: authoring_cases.sh SILLOW SILLOW_TOOL
set -u
source "$(dirname "$0")/lib/headless.sh"
ROOT="$DATA/../.."
SHADERS="$ROOT/content/shaders"

# expect CASE CODE 'TEXT' COMMAND...: the command exits with CODE and prints TEXT (stdout and
# stderr together; "" checks only the code).
expect() {
  local name="$1" code="$2" text="$3"
  shift 3
  "$@" >out.txt 2>&1
  local got=$?
  [ "$got" = "$code" ] || fail "$name: exit $got, expected $code: $(cat out.txt)"
  [ -z "$text" ] || grep -qF -- "$text" out.txt || fail "$name: no '$text' in: $(cat out.txt)"
}
# silent CASE: the last command printed nothing of TEXT.
lacks() { ! grep -qF -- "$2" out.txt || fail "$1: '$2' should not be there: $(cat out.txt)"; }
lit() {  # lit PNG: some of the picture is lit
  awk -v l="$(convert "$1" -colorspace gray -threshold 4% -format '%[fx:mean]' info:)" 'BEGIN { exit !(l > 0.02) }'
}
# The n-th fenced block after the line holding TITLE in content/README.md.
readme_block() {
  python3 - "$ROOT/content/README.md" "$1" <<'PY'
import sys
text = open(sys.argv[1]).read()
after = text[text.index(sys.argv[2]):]
print(after.split("```\n")[1], end="")
PY
}

# 1. The docs' first scene draws (it no longer uses ftransform), and the uniforms it needs are documented.
readme_block "Example: \`examples/minimal.scene\`" >first.scene
expect "1 docs scene" 0 "" "$TOOL" frame --time 1 --size 160x90 --scene first.scene first.png
lit first.png || fail "1: the docs' first scene renders black"
grep -q '`modelViewProjectionMatrix`' "$ROOT/content/README.md" || fail "1: the README names no matrix uniform"

# 2. The docs' instrument ends its notes and does not clip; a clipping one and one whose
#    envelope never ends are named.
readme_block "### Channels and instruments" >first.song
expect "2 docs song" 0 "" "$TOOL" patch first.song --notes "60@0:1" note.wav
lacks "2 docs song" "warning"
expect "2 clipping" 0 "warning: 27659 of 154368 frames clip" "$TOOL" patch "$DATA/songs/patch-lead.song" \
  --notes "60@0:1.5 64@0.5:1" lead.wav
sed 's/ attackCurve=0.5 decayCurve=0.5 releaseCurve=0.5//' first.song >endless.song
expect "2 no curves" 0 "warning: 1 voice still sounds a minute after the last note ended" "$TOOL" patch endless.song \
  --notes "60@0:1" endless.wav
grep -q 'releaseCurve.*never ends' "$ROOT/content/REFERENCE.md" || fail "2: the reference says nothing of releaseCurve 0"

# 3. Structural mistakes that render black are warned about, at their lines.
sed 's/^node Camera at 1 40$/node Camera at 2 40/' "$ROOT/examples/minimal.scene" >offcell.scene
CAMERA=$(grep -n '^node Camera' offcell.scene | cut -d: -f1)
expect "3 root off its cell" 0 "offcell.scene:$CAMERA: warning: no node at page 8, cell (1, 40), the root the show draws (the Camera at page 8 (2, 40) is next to it)" \
  "$TOOL" frame --time 0 --size 32x18 --scene offcell.scene x.png
sed 's/^page 8$/page 7/' "$ROOT/examples/minimal.scene" >nopage.scene
expect "3 no page 8" 0 "warning: there is no page 8: the show draws the node at page 8, cell (1, 40)" \
  "$TOOL" frame --time 0 --size 32x18 --scene nopage.scene x.png
cat >lookat.scene <<'SCENE'
page 8
node VertexShader at 1 36
  source file "plain_vertex.glsl"
node FragmentShader at 2 36
  source file "lit_colour_fragment.glsl"
node Program at 1 37 span 2
  uniforms cColor vLightPos
node Material at 1 38
node Cube at 1 39
node LookAt at 2 39
  eye 0 0 5
  up 0 1 0
node Camera at 1 40 span 2
SCENE
expect "3 LookAt beside" 0 "lookat.scene:10: warning: LookAt at page 8 (2, 39) has no inputs" \
  "$TOOL" frame --time 0 --size 32x18 --scene lookat.scene x.png

# 4. A shader file beside the scene wins over the built-in one of its name; --verbose says so.
mkdir own
cp "$ROOT/examples/lit.scene" own/
cat >own/lit_colour_fragment.glsl <<'GLSL'
uniform vec4 cColor;
uniform vec3 vLightPos;
void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0) + 0.001 * (cColor + vec4(vLightPos, 0.0)); }
GLSL
expect "4 own shader" 0 "shader text 1 read from own/lit_colour_fragment.glsl" \
  "$TOOL" frame --time 1 --size 64x36 --verbose --scene own/lit.scene own.png
[ "$(convert own.png -crop 1x1+32+18 -depth 8 txt:- | tail -1 | grep -o '#FF0[0-9A-F]\{3\}')" != "" ] ||
  fail "4: the scene's own fragment shader is not the one drawn"

# 5. A GLSL error at its file and line, in frame, texop and the content check; nothing written;
#    a missing uniform once per name, naming the program.
mkdir broken
cp "$ROOT/examples/lit.scene" broken/
sed '5s/$/ oops/' "$SHADERS/plain_vertex.glsl" >broken/plain_vertex.glsl
expect "5 compile error" 1 "broken/plain_vertex.glsl:5:" "$TOOL" frame --time 0 --size 32x18 --scene broken/lit.scene b.png
grep -qF "broken/lit.scene:5: the VertexShader does not compile" out.txt || fail "5: the shader node is not named: $(cat out.txt)"
lacks "5 compile error" "A parameter was missing"
[ ! -e b.png ] || fail "5: frame wrote a picture of a scene whose shaders fail"
expect "5 check" 1 "broken/plain_vertex.glsl:5:" "$TOOL" check --scene broken/lit.scene
expect "2 check" 0 "endless.song: channel 0: warning: 1 voice still sounds a minute" "$TOOL" check --song endless.song
# frame and video play the instruments of the song they are given as check does (preview: preview.sh).
expect "2 frame" 0 "endless.song: channel 0: warning: 1 voice still sounds a minute" \
  "$TOOL" frame --time 0 --size 32x18 --song endless.song x.png
expect "2 video" 0 "patch-lead.song: channel 0: warning: 14333 of 132352 frames clip: lower the gains" \
  "$TOOL" video --to 0.2 --size 32x18 --scene first.scene --song "$DATA/songs/patch-lead.song" v.mp4
# A listed uniform the program lacks shifts the values after it: the frame goes black, and
# the warning says so, once, whether no shader declares it or the GLSL compiler dropped it.
sed 's/uniforms cColor vLightPos/uniforms cColor vLightPos fGlow/; s/^  vLightPos 4 5 6/  vLightPos 4 5 6\n  fGlow 1/' \
  "$ROOT/examples/lit.scene" >glow.scene
expect "5 undeclared uniform" 0 "glow.scene:9: warning: the Program at page 8 (1, 35) lists uniform 'fGlow', which none of its shader texts declares: its values go nowhere, and the show opens a box saying \"A parameter was missing from the shader program.\" at start-up" \
  "$TOOL" check --scene glow.scene
[ "$(grep -c "fGlow" out.txt)" = 1 ] || fail "5: the undeclared uniform is reported more than once: $(cat out.txt)"
grep -qF "checked glow.scene: 1 program compiled and linked, with 1 warning (above)" out.txt ||
  fail "5: check's summary hides the warning: $(cat out.txt)"
mkdir unused
cp "$ROOT/examples/lit.scene" unused/glow.scene
sed -i 's/uniforms cColor vLightPos/uniforms cColor vLightPos fGlow/' unused/glow.scene
sed 's/^uniform vec4 cColor;/uniform vec4 cColor;\nuniform float fGlow;/' "$SHADERS/lit_colour_fragment.glsl" >unused/lit_colour_fragment.glsl
expect "5 dropped uniform" 0 "unused/glow.scene:9: warning: the Program lists uniform 'fGlow', which its linked program does not have: its values go nowhere" \
  "$TOOL" frame --time 0 --size 32x18 --scene unused/glow.scene g.png
[ "$(grep -c "fGlow" out.txt)" = 1 ] || fail "5: the dropped uniform is reported more than once: $(cat out.txt)"
lit g.png || fail "5: a dropped uniform blacks the frame: the values after it must stay their own"
mkdir ops
cp "$SHADERS/op_vertex.glsl" ops/
sed 's/void main/void mian/' "$SHADERS/Invert.glsl" >ops/Invert.glsl
expect "5 texop link" 1 "Invert: ops/op_vertex.glsl and ops/Invert.glsl do not link together:" \
  "$TOOL" texop Invert --shaders ops i.png
sed 's/gl_FragColor/gl_FragColour/' "$SHADERS/Invert.glsl" >ops/Invert.glsl
expect "5 texop compile" 1 "ops/Invert.glsl:8:" "$TOOL" texop Invert --shaders ops i.png

# 6 (the preview's status line at the time on screen) runs under Xvfb in preview.sh.

# 7. Song errors name the real problem, once.
printf 'tempo 138\nmaster-gain 1\npositions 4\npatterns 1\npattern 1\nend\nchannel 0\norder 0\nend\n' >patterns.song
expect "7 patterns 1" 1 "patterns.song:5: pattern 1 needs 'patterns 2' or more: line 4 says 'patterns 1', which counts the empty pattern 0" \
  "$TOOL" audio --song patterns.song x.wav
sed 's/^master-gain 1 /master-gain 0.5 0.3 /' first.song >gain.song
expect "7 two gains" 1 "gain.song:5: 'master-gain' takes one number, not 2" "$TOOL" audio --song gain.song x.wav
lacks "7 two gains" "missing 'master-gain'"
sed '/^  uniforms cColor vLightPos/d' "$ROOT/examples/lit.scene" >nouniforms.scene
expect "7 no uniforms" 1 "unknown parameter 'cColor' for Material (its Program at page 8 (1, 35), line 9, has no 'uniforms' line" \
  "$TOOL" frame --time 0 --size 32x18 --scene nouniforms.scene x.png

# 8. Operator parameters listed, ints refused, typos named with what was meant.
expect "8 texop help" 0 "  iColorOp  integer" "$TOOL" texop Mix --help
expect "8 int refused" 2 "value '1.5' for iColorOp is not a whole number" "$TOOL" texop Mix iColorOp=1.5 x.png
expect "8 option typo" 2 "unknown option '--tme' (did you mean '--time'?)" "$TOOL" frame --tme 1 x.png
expect "8 command typo" 2 "unknown command 'fram' (did you mean 'frame'?)" "$TOOL" fram --time 1 x.png
expect "8 describe" 0 "| \`fov\` | number, animatable" "$TOOL" describe Camera

# 9. What a docs-only author still tripped over.
expect "9 check says what it checked" 0 "checked first.scene: 1 program compiled and linked; first.song: 1 instrument played C-4 for a second" \
  "$TOOL" check --scene first.scene --song first.song
mkdir fixed
cp "$ROOT/examples/lit.scene" fixed/
cat >fixed/plain_vertex.glsl <<'GLSL'
// ftransform() would be wrong here
varying vec3 viewPosition, viewNormal;
void main() {
  viewPosition = gl_Vertex.xyz;
  viewNormal = gl_Normal;
  gl_Position = ftransform();
}
GLSL
expect "9 ftransform" 0 "fixed/plain_vertex.glsl:6: warning: ftransform() does not see the scene's cameras and transforms" \
  "$TOOL" frame --time 0 --size 32x18 --scene fixed/lit.scene x.png
grep -qF "write gl_Position = modelViewProjectionMatrix * gl_Vertex; with uniform mat4 modelViewProjectionMatrix;" out.txt ||
  fail "9: the ftransform warning names no uniform to use: $(cat out.txt)"
[ "$(grep -c 'ftransform' out.txt)" = 1 ] || fail "9: the comment's ftransform() was warned about too: $(cat out.txt)"
mkdir typed
cp "$ROOT/examples/lit.scene" typed/
printf 'uniform vec4 cColor;\nuniform vec4 vLightPos;\nvoid main() { gl_FragColor = cColor + 0.001 * vLightPos; }\n' \
  >typed/lit_colour_fragment.glsl
expect "9 uniform type" 0 "typed/lit_colour_fragment.glsl:2: warning: uniform 'vLightPos' is declared vec4, but the engine feeds a name starting with 'v' (listed by the Program at page 8 (1, 35)) as vec3" \
  "$TOOL" check --scene typed/lit.scene
sed 's/^  rx 25$/  rotx 25/' "$ROOT/examples/minimal.scene" >rotx.scene
expect "9 rotx" 1 "unknown parameter 'rotx' for Cube (Cube takes x y z rx ry rz)" "$TOOL" frame --time 0 --size 32x18 --scene rotx.scene x.png
sed 's/ cutoff=36 / cutof=36 /' first.song >cutof.song
expect "9 cutof" 1 "unknown parameter 'cutof' of Filter (did you mean 'cutoff'?)" "$TOOL" patch cutof.song --notes "60@0:1" x.wav
lacks "9 cutof" "empty slot"
sed 's/^  0 C-4:100$/  0 C4:100/' first.song >dashless.song
expect "9 note name" 1 "note 'C4' is written 'C-4' (a letter A-G, then '-' or '#', then the octave 0-9" \
  "$TOOL" audio --song dashless.song x.wav
sed 's/gain0=-4 /gain0=12 /' first.song >loud.song
expect "9 meter" 0 "song: 1 channel, 1 position: 4.0 s of music and the 10.0 s tail after it, measured together" \
  "$TOOL" meter --song loud.song --no-channels
grep -q '^sample peak  *0.0 dBFS$' out.txt || fail "9: the clipping song's sample peak reads $(grep 'sample peak' out.txt)"
# 10. What a second docs-only author still tripped over.
sed 's/^ 20 C-5:off$/ 40 C-5:off/' first.song >late.song
ON=$(grep -n '^ 12 G-4:off C-5:100$' late.song | cut -d: -f1)
OFF=$(grep -n '^ 40 C-5:off$' late.song | cut -d: -f1)
expect "10 late note-off" 0 "late.song:$OFF: warning: C-5:off on row 40 lies past the end of order position 0 (32 rows, rows 0-31) of channel 0: the song never plays it" \
  "$TOOL" check --song late.song
grep -qF "late.song:$ON: warning: C-5 on channel 0 is never released: no C-5:off follows it before the song ends" out.txt ||
  fail "10: the note the late note-off leaves held is not named: $(cat out.txt)"
grep -qF "1 instrument played C-4 for a second, with 2 warnings (above)" out.txt || fail "10: check hides the warnings: $(cat out.txt)"
sed 's/ [A-G][-#][0-9]:off//g' first.song >nooffs.song
expect "10 no note-offs" 0 "warning: E-4 on channel 0 is never released" "$TOOL" audio --song nooffs.song x.wav
sed 's/modelViewProjectionMatrix/modelViewProjection/g' "$ROOT/examples/minimal.scene" >unfed.scene
expect "10 unfed uniform" 0 "unfed.scene:13: warning: uniform 'modelViewProjection' is neither fed by the engine nor listed by the Program at page 8 (1, 37), so it stays 0 (did you mean 'modelViewProjectionMatrix'?)" \
  "$TOOL" frame --time 0 --size 32x18 --scene unfed.scene x.png
sed 's/^  1 Filter in0=0 /  1 Filter /' first.song >silent.song
expect "10 silent instrument" 0 "silent.song: channel 0: warning: every sample is 0: the instrument plays silence" \
  "$TOOL" check --song silent.song
sed 's/^node Program at 1 35 span 2$/node Program at 1 35/' "$ROOT/examples/lit.scene" >oneshader.scene
expect "10 one shader" 0 "oneshader.scene:9: warning: the Program at page 8 (1, 35) has no FragmentShader among its inputs" \
  "$TOOL" check --scene oneshader.scene
grep -qF "span 2 takes the FragmentShader at page 8 (2, 34); until it has both, the uniforms it lists that no shader of it declares (cColor, vLightPos) are missing" out.txt ||
  fail "10: the one-shader warning names neither the fix nor the uniforms: $(cat out.txt)"
lacks "10 one shader" "lists uniform"
sed 's/^ 20 C-5:off$/ 20 C-5:of/' first.song >of.song
expect "10 note-off typo" 1 "of.song:$OFF: note-off 'C-5:of' is written 'C-5:off'" "$TOOL" audio --song of.song x.wav
expect "10 patch note" 2 "sillow-tool: bad note 'A4@0:1': the note 'A4' is written 'A-4'" \
  "$TOOL" patch first.song --notes "A4@0:1" x.wav
lacks "10 patch note" "Options:"
sed 's/^settings /modulation\n  16 Envelope attackTime=0.01 decayTime=0.2 releaseTime=0.2 attackCurve=0.5 decayCurve=0.5 releaseCurve=0.5 route=0.1.5:30\nsettings /' \
  first.song >route.song
expect "10 route to a missing slot" 0 "route.song: channel 0: warning: route=0.1.5 (of modulation node 16) reaches modulation slot 5 of voice slot 1 (Filter), which has modulation slots 1-4: the route does nothing" \
  "$TOOL" check --song route.song
exit 0
