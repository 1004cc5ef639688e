/*
 * Holds the fixed table of texture operators and finds a row by its name with a linear search. The
 * index handed out is simply the row's position, so moving or inserting a row renumbers the rows
 * after it.
 */
#include "texgen/TextureOperators.h"

const std::vector<TextureOperatorInfo>& textureOperators() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<TextureOperatorInfo> operators = {
      {"CircleGen", {"fRadius"}},
      {"CircleWaver", {"fExponent", "fFrequency", "fOffset", "fPhase", "fScale", "fXCenter", "fYCenter"}},
      {"DirectionalBlur", {"fLength", "fLengthModulation", "fPhase", "fPhaseModulation"}},
      {"Invert", {}},
      {"LinearColor", {"cColor0", "cColor1"}},
      {"Mix", {"iAlphaOp", "iColorOp"}},
      {"Offset", {"fXOffset", "fYOffset", "iXWrap", "iYWrap"}},
      {"Overlay", {"iTopLayer"}},
      {"PerlinNoise", {"fHeight", "fRandomness", "fRoughness", "iNumOctaves", "iSeed", "iStartOctave", "iType"}},
      {"Supershape", {"fA", "fB", "fN1", "fN2", "fN3", "fScale", "fTransition", "iM"}},
      {"Threshold", {"fSmoothness", "fThreshold", "iOp"}},
      {"TransformColor", {"fOffset", "fScale", "iAlphaOp"}},
  };
  return operators;
}

int textureOperatorIndex(std::string_view name) {
  const std::vector<TextureOperatorInfo>& ops = textureOperators();
  // The match is exact, including case: "Mix" gives 5, "mix" gives -1.
  for (size_t i = 0; i < ops.size(); ++i)
    if (name == ops[i].name) return static_cast<int>(i);
  return -1;
}
