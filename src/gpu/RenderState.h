#pragma once
// Cached render-state switches of gRenderContext: OpenGL only hears about a blend, depth,
// cull or texture change when it differs from what the context last set. The caches stay in
// step with OpenGL only while every such change goes through these calls.

// Blend modes: 0 alpha, 1 opaque, 2 additive, 3 subtractive (destination - source).
enum BlendMode : int { kBlendAlpha = 0, kBlendOpaque = 1, kBlendAdditive = 2, kBlendSubtractive = 3 };
// Depth modes: 0 test and write, 1 no test, 2 test without writing.
enum DepthMode : int { kDepthTestWrite = 0, kDepthOff = 1, kDepthTestOnly = 2 };
// Cull modes: 0 back faces, 1 front faces, 2 none.
enum CullMode : int { kCullBack = 0, kCullFront = 1, kCullOff = 2 };
// Wrap modes: 0 repeat, 1 clamp. Filter modes: 0 linear, 1 nearest.
enum WrapMode : int { kWrapRepeat = 0, kWrapClamp = 1 };
enum FilterMode : int { kFilterLinear = 0, kFilterNearest = 1 };

// Start of every frame and loading-screen draw: default modes, no program, no render target,
// texturing off on all units, identity matrix stacks (matrix mode ends on model).
void resetRenderState();

// Each issues GL calls only when the mode changes; each, changed or not, clears the current material.
void setBlendMode(int mode);
void setDepthMode(int mode);
void setCullMode(int mode);

// Binds a 2D texture on a unit (0 to 3), enabling texturing there if it was off.
void bindTexture(unsigned name, int unit);
// bindTexture, then sets the texture's wrap and filter modes where its caches differ.
void bindTextureSampled(unsigned name, int unit, int wrap, int filter);
// Switches 2D texturing off on a unit that has a texture bound.
void disableTextureUnit(int unit);

// Makes the fixed-function pipeline current again if a program is.
void clearProgram();
