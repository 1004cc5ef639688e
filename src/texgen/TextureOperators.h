#pragma once
// The texture operators: names in the order of their shader texts and the editor's
// parameters of each, in the order the content stores their values, with what they mean
// for the author's reference.

#include <string_view>
#include <vector>

#include "base/ParameterSpec.h"

struct TextureOperatorInfo {
  const char* name;
  const char* meaning;
  // Slots from 0; the kind is the name's first letter (f number, i integer, c colour).
  std::vector<ParameterSpec> parameters;
};

// The twelve operators; operator i runs shader text i + 1 (text 0 is the operator vertex shader).
const std::vector<TextureOperatorInfo>& textureOperators();

// Index into textureOperators(), or -1 for an unknown name.
int textureOperatorIndex(std::string_view name);
