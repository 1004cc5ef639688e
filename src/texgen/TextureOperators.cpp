/*
 * Holds the fixed catalogue of texture operators and finds an entry by its name. The table is
 * built once, on the first request, each operator's rows being turned into parameter specs whose
 * slot is their position in the list. Position carries meaning twice: an operator's place selects
 * its shader text, and a parameter's place selects its stored value. Reordering or inserting
 * entries therefore changes what existing content means, even though both lists happen to be in
 * alphabetical order. Callers look up a name, check the index for -1, and then use it in the same
 * table.
 */
#include "texgen/TextureOperators.h"

#include <cmath>
#include <initializer_list>

namespace {

// What differs from one parameter to the next; params() fills in the rest of the spec. The name
// must have at least one character, because its first letter becomes the kind.
struct Row {
  const char* name;
  const char* unit;
  const char* meaning;
};

// Positions are texture units: 0 to 1 across the target, (0.5, 0.5) its centre.
std::vector<ParameterSpec> params(std::initializer_list<Row> rows) {
  // An empty list is valid and gives an operator without parameters, as for Invert.
  std::vector<ParameterSpec> out;
  // The size before each push is the new slot, so the rows number themselves: for Mix, iAlphaOp
  // gets slot 0 and iColorOp slot 1. The cast is needed because a braced initialiser does not
  // allow narrowing from size_t to int. The infinite bounds, the 0.0 and the flag are the same for
  // every row, so a limit that only some values respect, such as the 0 to 3 of iAlphaOp in Mix,
  // stands in the meaning text alone.
  for (const Row& r : rows)
    out.push_back({static_cast<int>(out.size()), r.name, r.name[0], -HUGE_VAL, HUGE_VAL, r.unit, 0.0, r.meaning, true});
  return out;
}

}  // namespace

// The reference stays valid until the program ends, and the table is const, so callers may keep
// pointers to its entries.
const std::vector<TextureOperatorInfo>& textureOperators() {
  // A function-local static is initialised on first use, and threads arriving meanwhile wait for
  // it. It also spares code that runs before main from depending on the order in which globals are
  // initialised. The texts say what a value of 0 does wherever that is not obvious; keep them in
  // step with the shader when its behaviour changes.
  static const std::vector<TextureOperatorInfo> operators = {
      {"CircleGen", "A disc fading linearly from white at the centre to black at fRadius; times input 0 when it is connected.",
       params({{"fRadius", "texture units", "distance from the centre where it reaches black; 0 draws black"}})},
      {"CircleWaver",
       "Rings around a centre: fOffset + fScale sin(fPhase + d^fExponent fFrequency) at the distance d; times "
       "input 0 when it is connected.",
       params({{"fExponent", "", "power of the distance: 1 evenly spaced rings, above 1 closer outwards; 0 no rings"},
               {"fFrequency", "radians per unit", "how close the rings lie; 0 no rings, one flat level"},
               {"fOffset", "", "level the wave swings about; 0 black, so its lower half clips"},
               {"fPhase", "radians", "moves the rings outwards or inwards"},
               {"fScale", "", "swing of the wave; 0 a flat fOffset"},
               {"fXCenter", "texture units", "centre of the rings; 0 the texture's first column"},
               {"fYCenter", "texture units", "centre of the rings; 0 the texture's first row"}})},
      {"DirectionalBlur",
       "Blurs input 0 along a line with gaussian weights; the luminance of input 1 turns the line and that of "
       "input 2 lengthens it.",
       params({{"fLength", "diagonals", "length of the blur, a fraction of the target's diagonal; 0 (below a pixel) "
                                       "shows input 0 as it is"},
               {"fLengthModulation", "diagonals", "added to fLength times input 2's luminance; 0 ignores input 2"},
               {"fPhase", "radians", "direction of the blur; 0 along the rows"},
               {"fPhaseModulation", "radians", "added to fPhase times input 1's luminance; 0 ignores input 1"}})},
      {"Invert", "The colour of input 0 inverted (1 minus each of r, g, b), alpha 1.", params({})},
      {"LinearColor",
       "Maps the luminance of input 0 (0.3 r + 0.59 g + 0.11 b) onto the gradient from cColor0 to cColor1, alpha "
       "too, not clamped.",
       params({{"cColor0", "", "the colour at luminance 0; left out, transparent black"},
               {"cColor1", "", "the colour at luminance 1; left out, transparent black"}})},
      {"Mix", "Combines input 0 (L) and input 1 (R), the colour by iColorOp and the alpha by iAlphaOp.",
       params({{"iAlphaOp", "", "0 L + R, 1 L R, 2 L, 3 R; others 0"},
               {"iColorOp", "", "0 L + R, 1 L R, 2 |L - R|, 3 L - R, 4 R - L, 5 the larger, 6 the smaller, 7 L R; others black"}})},
      {"Offset", "Input 0 moved by (fXOffset, fYOffset).",
       params({{"fXOffset", "texture units", "move to the right; 0 none, 1 a whole width"},
               {"fYOffset", "texture units", "move towards the last row; 0 none"},
               {"iXWrap", "", "0 leaves transparent black where the move uncovers, 1 wraps around"},
               {"iYWrap", "", "0 leaves transparent black where the move uncovers, 1 wraps around"}})},
      {"Overlay", "One input over the other by its alpha.",
       params({{"iTopLayer", "", "0 input 0 on top, 1 input 1 on top; where both are transparent the result is undefined"}})},
      {"PerlinNoise",
       "Fractal gradient noise in grey, alpha 1: fHeight plus octaves of noise, each twice as fine as the last.",
       params({{"fHeight", "", "grey level added; 0 centres the noise on black, whose lower half clips"},
               {"fRandomness", "", "amplitude of the first octave; 0 no noise, a flat fHeight"},
               {"fRoughness", "", "each further octave's amplitude times this; 0 the first octave alone, 0.5 the usual"},
               {"iNumOctaves", "", "octaves added; 0 none, a flat fHeight"},
               {"iSeed", "", "which pattern: each seed (0 too) gives another"},
               {"iStartOctave", "", "the first octave has 2^iStartOctave cells across; 0 one cell; octaves stop at 8 (256 cells)"},
               {"iType", "", "0 plain noise, 1 each octave's absolute value (billowing)"}})},
      {"Supershape",
       "A two-dimensional supershape around the centre, white inside and black outside with a soft edge; times "
       "input 0 when it is connected; alpha 1.",
       params({{"fA", "", "divides the cosine term; 1 the usual, 0 divides by zero"},
               {"fB", "", "divides the sine term; 1 the usual, 0 divides by zero"},
               {"fN1", "", "the outer exponent (1 / fN1); 0 divides by zero"},
               {"fN2", "", "exponent of the cosine term; 0 makes the term 1"},
               {"fN3", "", "exponent of the sine term; 0 makes the term 1"},
               {"fScale", "texture units", "size: the shape's radius 1 becomes fScale; 0 divides by zero"},
               {"fTransition", "", "sharpness: the edge is fScale / fTransition wide; 0 a flat half grey"},
               {"iM", "", "the symmetry: iM lobes around the centre, the superformula's m; 0 a circle"}})},
      {"Threshold", "A soft step of the luminance of input 0 at fThreshold; iOp says what the step l makes.",
       params({{"fSmoothness", "", "half the width of the step; 0 a hard step"},
               {"fThreshold", "", "the luminance where the step is half way; 0 lets everything above black through"},
               {"iOp", "", "0 grey l (alpha 1), 1 white with alpha l, 2 input 0's colour with alpha l, 3 input 0 "
                           "times l (its alpha kept); others transparent black"}})},
      {"TransformColor", "fOffset + fScale times input 0, on the colour alone or on alpha too.",
       params({{"fOffset", "", "added to each component; 0 none"},
               {"fScale", "", "factor; 0 a flat fOffset"},
               {"iAlphaOp", "", "0 keeps input 0's alpha, any other value transforms it too"}})},
  };
  return operators;
}

// Matches the whole name, case included: "Mix" gives 5, and so shader text 6, while "mix" gives
// -1.
int textureOperatorIndex(std::string_view name) {
  const std::vector<TextureOperatorInfo>& ops = textureOperators();
  // A linear search is enough for twelve entries. The comparison is by content, as one side is a
  // string_view, so the name passed in need not be null-terminated.
  for (size_t i = 0; i < ops.size(); ++i)
    if (name == ops[i].name) return static_cast<int>(i);
  // Not a valid index: test for it before using the result on the table or adding 1 for the shader
  // text, where it would select text 0, the vertex shader.
  return -1;
}
