#pragma once
// The texture operators: names in the order of their shader texts and the editor's
// parameter names of each, in the order the content stores their values.

#include <string_view>
#include <vector>

struct TextureOperatorInfo {
  const char* name;
  std::vector<const char*> parameters;
};

// The twelve operators; operator i runs shader text i + 1 (text 0 is the operator vertex shader).
const std::vector<TextureOperatorInfo>& textureOperators();

// Index into textureOperators(), or -1 for an unknown name.
int textureOperatorIndex(std::string_view name);
