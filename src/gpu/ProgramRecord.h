#pragma once
// A linked GL program with the classification of its active uniforms.

#include <string>
#include <vector>

enum UniformKind : int { kUniformFloat = 0, kUniformInt = 1, kUniformVec3 = 2, kUniformColor = 3, kUniformOther = -1 };

struct UniformEntry {
  char name[50] = {};
  int location = -1;
  int kind = kUniformOther;
};

// Built-in uniform names, in the order of ProgramRecord::builtinLocations.
enum BuiltinUniform : int {
  kPermTexture = 0,
  kGradTexture,
  kRtWidth,
  kRtHeight,
  kModelMatrix,
  kViewMatrix,
  kProjectionMatrix,
  kNormalMatrix,
  kModelViewMatrix,
  kModelViewProjectionMatrix,
  kInverseModelViewMatrix,
  kInverseViewMatrix,
  kInverseModelMatrix,
  kBuiltinUniformCount
};

// The name of each built-in uniform, as a shader declares it (here, without GL, so that the
// content compiler can check shaders against it).
inline constexpr const char* kBuiltinUniformNames[kBuiltinUniformCount] = {
    "permTexture",      "gradTexture",     "rtWidth",          "rtHeight",
    "modelMatrix",      "viewMatrix",      "projectionMatrix", "normalMatrix",
    "modelViewMatrix",  "modelViewProjectionMatrix",            "inverseModelViewMatrix",
    "inverseViewMatrix", "inverseModelMatrix"};

struct ProgramRecord {
  static constexpr int kMaxCustomUniforms = 20;

  unsigned int program = 0;
  unsigned int vertexShader = 0;
  unsigned int fragmentShader = 0;
  int uniformCount = 0;
  UniformEntry customUniforms[kMaxCustomUniforms];
  const char* error = nullptr;
  int inputLocations[4] = {-1, -1, -1, -1};
  int inputActiveLocations[4] = {-1, -1, -1, -1};
  int builtinLocations[kBuiltinUniformCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // What each matrix uniform was last sent (the normal matrix in its first nine), so that one
  // that has not changed is not sent again: a spawned copy changes the model matrices only.
  // Cleared when the program is linked.
  float sentMatrices[kBuiltinUniformCount][16] = {};
  bool matrixSent[kBuiltinUniformCount] = {};
  // The editor's parameter names, in the order the content stores their values.
  std::vector<std::string> parameterNames;
};
