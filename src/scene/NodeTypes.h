#pragma once
// The scene's node type ids that code tests for by name. The scene node factory
// (factories/SceneNodeFactory.cpp) maps every id to its class.

enum NodeType : int {
  kPass = 0,
  kFunction = 1,
  kCall = 2,
  kCacheOnce = 3,       // evaluates its input at precalculation only
  kCachePerFrame = 4,   // evaluates its input once per show frame
  kVertexShader = 31,
  kFragmentShader = 32,
  kShaderLibrary = 33,
  kProgram = 34,
  kMaterial = 35,
  kRenderTargetFull = 41,  // depth format, colour format and colour count of its own
  kFirstMeshNode = 130,    // the mesh and text nodes: 130 to 138, but the full-screen quad
  kFullscreenQuad = 133,
  kLastMeshNode = 138,
  kEffectDefinition = 180,
  kFirstPPEffect = 181,    // texture operators: 181 to 255
};
