/*
 * Checks that the state cached in rc() and the real GL state stay in step while materials, modes
 * and textures are switched. MaterialFixture supplies a small linked program with a material, and
 * GlCallCounter shows whether a switch sent any calls. Some tests change GL directly, so that a
 * call skipped because of the cache becomes visible. The last tests evaluate materials whose
 * inputs take texture sets from the current render target, so evaluation has to happen between
 * pushRenderTarget and popRenderTarget.
 */
#include "gpu/MatrixStack.h"
#include "gpu/ProgramRecord.h"
#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "render/GlProgramFixture.h"
#include "render/ProgramNodes.h"
#include "render/ZMaterial.h"

namespace {

using RenderState = GlProgramTest;
using MaterialCache = GlProgramTest;

// The result has room for one integer, so use it only for queries that return a single value, not
// for the viewport or similar.
GLint glInt(GLenum what) {
  GLint value = 0;
  glGetIntegerv(what, &value);
  return value;
}

// A material over a program with one float uniform and one texture input, owned by `nodes`.
struct MaterialFixture {
  explicit MaterialFixture(OwnedNodes& nodes)
      : program(linkedProgram(nodes, R"(
uniform float fLevel;
uniform sampler2D input0;
void main() { gl_FragColor = texture2D(input0, gl_TexCoord[0].xy) * fLevel; }
)")),
        material(nodes.keep(new ZMaterial())),
        texture(newTexture()) {
    // The tests use parameters 0 to 2 for the blend, depth and cull modes, so the first uniform,
    // fLevel, lands at index 3.
    rebuildParameters(material, program->record, 3);
    material->params[3]->floatValue = 0.5f;
    // The program comes first; the texture after it is bound to unit 0, where input0 samples it.
    setInputs(material, {program, textureSource(nodes, texture)});
  }
  int levelLocation() const { return glGetUniformLocation(program->record.program, "fLevel"); }

  ZProgramNode* program;
  ZMaterial* material;
  unsigned texture;
};

TEST_F(MaterialCache, SecondApplicationIssuesNothingUntilASwitchClearsTheMaterial) {
  MaterialFixture f(nodes);
  f.material->params[0]->intValue = kBlendAdditive;
  f.material->params[1]->intValue = kDepthTestOnly;
  f.material->params[2]->intValue = kCullOff;

  applyMaterial(f.material);
  const unsigned p = f.program->record.program;
  EXPECT_EQ(static_cast<unsigned>(glInt(GL_CURRENT_PROGRAM)), p);
  EXPECT_EQ(rc()->currentMaterial, f.material);
  EXPECT_EQ(rc()->boundTexture[0], f.texture);
  EXPECT_FLOAT_EQ(uniformFloat(p, f.levelLocation()), 0.5f);
  EXPECT_EQ(rc()->blendMode, kBlendAdditive);
  EXPECT_EQ(glInt(GL_BLEND_DST), GL_ONE);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  // Starts at the opposite of the expected value, so a query that wrote nothing would fail the
  // check.
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_FALSE);

  // Counting starts after the first application, and the counts keep adding up to the end of the
  // test. The zeros checked after the switch therefore cover both later applications.
  GlCallCounter calls;
  // Changing a parameter does not clear currentMaterial. The next application finds the same
  // material current and returns without sending 0.75, so the program still holds 0.5.
  f.material->params[3]->floatValue = 0.75f;
  applyMaterial(f.material);
  EXPECT_EQ(calls.counts().total(), 0);
  EXPECT_FLOAT_EQ(uniformFloat(p, f.levelLocation()), 0.5f);

  // A switch that changes nothing still makes the material apply again: its uniforms go up
  // again, while program, textures and modes stay cached, and so do the matrices, which the
  // program already holds.
  setBlendMode(kBlendAdditive);
  EXPECT_EQ(rc()->currentMaterial, nullptr);
  applyMaterial(f.material);
  EXPECT_EQ(calls.counts().useProgram, 0);
  EXPECT_EQ(calls.counts().activeTexture, 0);
  EXPECT_EQ(calls.counts().blendEquation, 0);
  EXPECT_GT(calls.counts().uniforms, 0);
  EXPECT_EQ(calls.counts().matrices, 0);
  EXPECT_FLOAT_EQ(uniformFloat(p, f.levelLocation()), 0.75f);
  EXPECT_EQ(rc()->currentMaterial, f.material);
}

TEST_F(MaterialCache, MaterialWithoutProgramLeavesStateAloneWhenEvaluated) {
  MaterialFixture f(nodes);
  applyMaterial(f.material);
  const unsigned p = f.program->record.program;

  ZMaterial* plain = nodes.keep(new ZMaterial());
  plain->params[0]->intValue = kBlendOpaque;
  plain->params[1]->intValue = kDepthOff;
  plain->params[2]->intValue = kCullFront;
  // The only input is a texture, so there is no program for evaluate to work with.
  setInputs(plain, {textureSource(nodes, f.texture)});
  plain->evaluate();
  EXPECT_EQ(static_cast<unsigned>(glInt(GL_CURRENT_PROGRAM)), p);
  EXPECT_EQ(rc()->currentMaterial, f.material);
  // The opaque mode set on the plain material has not reached the cache or GL; alpha is still
  // there from the fixture's material.
  EXPECT_EQ(rc()->blendMode, kBlendAlpha);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));

  // Applied directly, it drops the program and sets its modes.
  applyMaterial(plain);
  EXPECT_EQ(glInt(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(rc()->currentProgram, 0u);
  EXPECT_EQ(rc()->currentRecord, nullptr);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(glInt(GL_CULL_FACE_MODE), GL_FRONT);
  EXPECT_EQ(rc()->currentMaterial, plain);
}

TEST_F(RenderState, BlendDepthAndCullModesSetTheirGlState) {
  struct Blend {
    int mode;
    bool enabled;
    GLint src, dst, equation;
  } blends[] = {
      {kBlendAlpha, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
      {kBlendAdditive, true, GL_ONE, GL_ONE, GL_FUNC_ADD},
      {kBlendSubtractive, true, GL_ONE, GL_ONE, GL_FUNC_REVERSE_SUBTRACT},
      {kBlendOpaque, false, 0, 0, 0},
  };
  for (const Blend& b : blends) {
    // Starting each case from opaque means that the three blended modes are real changes, which
    // must enable blending and send their factors and equation.
    setBlendMode(kBlendOpaque);
    setBlendMode(b.mode);
    EXPECT_EQ(glIsEnabled(GL_BLEND), b.enabled) << b.mode;
    // With blending off the factors and equation have no effect, so the zeros in the opaque row
    // are not compared.
    if (!b.enabled) continue;
    EXPECT_EQ(glInt(GL_BLEND_SRC), b.src) << b.mode;
    EXPECT_EQ(glInt(GL_BLEND_DST), b.dst) << b.mode;
    EXPECT_EQ(glInt(GL_BLEND_EQUATION), b.equation) << b.mode;
  }

  struct Depth {
    int mode;
    bool test;
    // The depth mask is expected to be on even with kDepthOff. GL does not write depth while the
    // test is disabled, so the mask has no effect there.
    GLboolean writes;
  } depths[] = {{kDepthOff, false, GL_TRUE}, {kDepthTestOnly, true, GL_FALSE}, {kDepthTestWrite, true, GL_TRUE}};
  for (const Depth& d : depths) {
    setDepthMode(d.mode);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), d.test) << d.mode;
    // Starts inverted, so the comparison passes only if the query really wrote the value.
    GLboolean writes = !d.writes;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, d.writes) << d.mode;
  }

  struct Cull {
    int mode;
    bool enabled;
    // The order of the rows matters: switching culling off leaves the face alone, so the kCullOff
    // row expects GL_FRONT from the row before it. Moved behind kCullBack, it would have to expect
    // GL_BACK.
    GLint face;
  } culls[] = {{kCullFront, true, GL_FRONT}, {kCullOff, false, GL_FRONT}, {kCullBack, true, GL_BACK}};
  for (const Cull& c : culls) {
    setCullMode(c.mode);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.enabled) << c.mode;
    EXPECT_EQ(glInt(GL_CULL_FACE_MODE), c.face) << c.mode;
  }
}

TEST_F(RenderState, BlendingIsEnabledOnlyWhenLeavingOpaque) {
  // From subtractive to alpha: function and equation are sent again, blending is not re-enabled.
  setBlendMode(kBlendSubtractive);
  glDisable(GL_BLEND);  // behind the cache's back
  setBlendMode(kBlendAlpha);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(glInt(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(glInt(GL_BLEND_EQUATION), GL_FUNC_ADD);

  // Passing through opaque makes the next switch one that leaves opaque, so the enable is sent and
  // GL matches the cache again.
  setBlendMode(kBlendOpaque);
  setBlendMode(kBlendAlpha);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(RenderState, SubtractiveBlendDrawsDestinationMinusSourceClampedAtZero) {
  glViewport(0, 0, 256, 256);
  glClearColor(0.8f, 0.4f, 0.2f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  setBlendMode(kBlendSubtractive);
  // Without the depth test, the quad cannot be rejected by what the depth buffer holds.
  setDepthMode(kDepthOff);
  glColor4f(0.3f, 0.1f, 0.6f, 1.0f);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  unsigned char pixel[4] = {};
  glReadPixels(128, 128, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // Red is 0.8 - 0.3 = 0.5 and green 0.4 - 0.1 = 0.3, with a tolerance of 2 steps for 8-bit
  // rounding. Blue would be 0.2 - 0.6 = -0.4, which the colour buffer clamps to 0.
  EXPECT_NEAR(pixel[0], 0.5 * 255, 2);
  EXPECT_NEAR(pixel[1], 0.3 * 255, 2);
  EXPECT_EQ(pixel[2], 0);
}

TEST_F(RenderState, ResetTurnsTexturingOffAndRestoresDefaults) {
  // The following lines move the state away from its defaults, so that each check after the reset
  // can tell a restored value from one that was not touched.
  for (int unit = 0; unit < 4; ++unit) bindTexture(newTexture(), unit);
  setBlendMode(kBlendOpaque);
  setDepthMode(kDepthOff);
  setCullMode(kCullOff);
  MaterialFixture f(nodes);
  applyMaterial(f.material);
  matrixSelect(kMatrixView);
  matrixPush();
  // Element 12 is the x translation of a column-major matrix. It is changed on the pushed level,
  // so the reset has to bring the stack depth back to 0 as well.
  rc()->stacks[kMatrixView][1].m[12] = 5.0f;
  // The depth is raised by hand without pushing any target; the reset must still end on the screen
  // with depth 0.
  rc()->targetDepth = 2;

  resetRenderState();
  for (int unit = 0; unit < 4; ++unit) {
    EXPECT_EQ(rc()->boundTexture[unit], 0u) << unit;
    // GL keeps the GL_TEXTURE_2D enable per unit, so each unit has to be active when it is asked.
    glActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
  }
  EXPECT_EQ(glInt(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(rc()->currentProgram, 0u);
  EXPECT_EQ(rc()->currentRecord, nullptr);
  EXPECT_EQ(rc()->currentMaterial, nullptr);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(glInt(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(glInt(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_EQ(glInt(GL_FRAMEBUFFER_BINDING_EXT), 0);
  EXPECT_EQ(rc()->targetDepth, 0);
  EXPECT_EQ(rc()->matrixMode, kMatrixModel);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(rc()->depth[s], 0);
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 × 4 matrix, so this expects the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rc()->stacks[s][0].m[i], i % 5 == 0 ? 1.0f : 0.0f);
  }
  // The cached modes agree with GL: switching to alpha now sends nothing.
  GlCallCounter calls;
  setBlendMode(kBlendAlpha);
  EXPECT_EQ(calls.counts().blendEquation, 0);
}

TEST_F(RenderState, SampledBindingSetsModesOncePerTextureEvenAboveTheInitialCacheSize) {
  // The two large names force the per-texture caches to grow, since they are indexed by texture
  // name.
  const unsigned names[] = {newTexture(), 5000, 70000};  // unused names bind as new textures
  for (unsigned name : names) {
    bindTextureSampled(name, 2, kWrapClamp, kFilterNearest);
    EXPECT_EQ(rc()->boundTexture[2], name);
    EXPECT_EQ(glInt(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    EXPECT_EQ(glInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));
    GLint wrap = 0, filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(wrap, GL_CLAMP) << name;
    EXPECT_EQ(filter, GL_NEAREST) << name;
    // Indexing by name needs a size of at least name + 1. ASSERT stops here, because the next two
    // lines would otherwise read past the end.
    ASSERT_GT(rc()->wrapCache.size(), name);
    EXPECT_EQ(rc()->wrapCache[name], kWrapClamp);
    EXPECT_EQ(rc()->filterCache[name], kFilterNearest);

    // The caches are trusted: the same modes again send nothing, so a change made
    // behind their back survives.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    bindTextureSampled(name, 2, kWrapClamp, kFilterNearest);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT) << name;
  }
}

// A texture shown by a display after serving as an input is often still bound on unit 0
// while another unit is the active one: its new modes must reach it, not that unit's texture.
TEST_F(RenderState, SampledBindingOfATextureAlreadyOnItsUnitSetsThatTexturesModes) {
  struct Case {
    const char* what;
    int wrap, filter;
    GLint glWrap, glFilter;
  } cases[] = {
      {"wrap changes", kWrapClamp, kFilterLinear, GL_CLAMP, GL_LINEAR},
      {"filter changes", kWrapRepeat, kFilterNearest, GL_REPEAT, GL_NEAREST},
      {"both change", kWrapClamp, kFilterNearest, GL_CLAMP, GL_NEAREST},
  };
  // Makes the given unit active before asking, because the parameter queries answer for the
  // texture on the active unit. Calling it changes the active unit, so it runs only after the
  // bindings under test.
  auto modesOn = [](int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint wrap = 0, filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    return std::pair{wrap, filter};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from cleared bindings and two new textures, so nothing carries over from
    // the case before.
    resetRenderState();
    const unsigned shown = newTexture(), other = newTexture();
    bindTextureSampled(shown, 0, kWrapRepeat, kFilterLinear);  // as an operator input
    bindTextureSampled(other, 1, kWrapRepeat, kFilterLinear);  // unit 1 is now the active one
    // The texture is already on unit 0, so no new binding is needed, yet unit 0 must become active
    // before the modes are sent. In the first case, a clamp sent to unit 1 would leave this
    // texture on GL_REPEAT and change the other one; the two modesOn checks below catch both.
    bindTextureSampled(shown, 0, c.wrap, c.filter);            // as the display binds it

    EXPECT_EQ(modesOn(0), (std::pair{c.glWrap, c.glFilter}));
    EXPECT_EQ(modesOn(1), (std::pair<GLint, GLint>{GL_REPEAT, GL_LINEAR})) << "the other unit's texture is untouched";
    EXPECT_EQ(rc()->wrapCache[shown], c.wrap);
    EXPECT_EQ(rc()->filterCache[shown], c.filter);
    EXPECT_EQ(rc()->boundTexture[0], shown);
    EXPECT_EQ(rc()->boundTexture[1], other);
  }
}

// A switched-off unit keeps its last texture bound in GL; binding texture 0 there must reach
// GL, or the modes set next land on that old texture and its caches go stale.
TEST_F(RenderState, BindingTextureZeroOnASwitchedOffUnitBindsZero) {
  resetRenderState();
  const unsigned old = newTexture();
  bindTextureSampled(old, 1, kWrapRepeat, kFilterLinear);
  resetRenderState();  // switches unit 1 off
  // The cache already holds 0 for the switched-off unit, so comparing names alone would skip the
  // bind. GL would then still have the old texture there and give it the clamp and nearest modes.
  bindTextureSampled(0, 1, kWrapClamp, kFilterNearest);
  glActiveTexture(GL_TEXTURE1);
  EXPECT_EQ(glInt(GL_TEXTURE_BINDING_2D), 0);
  // Bound directly, past the cache, to read the old texture's modes exactly as GL holds them.
  glBindTexture(GL_TEXTURE_2D, old);
  GLint wrap = 0, filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(wrap, GL_REPEAT);
  EXPECT_EQ(filter, GL_LINEAR);
  EXPECT_EQ(rc()->wrapCache[old], kWrapRepeat);
  // The direct bind above is unknown to the cache, so the unit is switched off again before the
  // test ends.
  resetRenderState();
}

}  // namespace

namespace {

// Draws nothing; takes the current target's next set as its output, like a texture operator.
class SetProducer : public ZNode {
 public:
  SetProducer() : ZNode(4, 181, "", kOutputTexture) {}
  // Needs a pushed target: takeTextureSet returns null on the screen, and the result is
  // dereferenced at once. The set is taken but not pinned, so the caller has to pin it before
  // another node takes one, or both may get the same set.
  void evaluate() override {
    out.texture = takeTextureSet();
    out.textureName = out.texture->colorTextures[0];
  }
};

TEST_F(MaterialCache, EvaluationPinsEachTextureInputWhileTheNextOneDraws) {
  ZProgramNode* program = linkedProgram(nodes, R"(
uniform sampler2D input0;
uniform sampler2D input1;
void main() { gl_FragColor = texture2D(input0, vec2(0.0)) + texture2D(input1, vec2(0.0)); }
)");
  ZMaterial* material = nodes.keep(new ZMaterial());
  rebuildParameters(material, program->record, 3);
  SetProducer* first = nodes.keep(new SetProducer());
  SetProducer* second = nodes.keep(new SetProducer());
  setInputs(material, {program, first, second});

  // The key is computed from the same five values as the target itself, because the target is
  // looked up by that key.
  pushRenderTarget(16, 16, 3, 0, 1, renderTargetKey(16, 16, 3, 0, 1));
  material->evaluate();
  popRenderTarget();

  ASSERT_NE(first->out.texture, nullptr);
  // Taking a set does not reserve it. Had the first set not been pinned before the second node
  // ran, both nodes could have drawn into the same textures.
  EXPECT_NE(first->out.texture, second->out.texture) << "the first input was pinned while the second drew";
  EXPECT_EQ(first->out.texture->count, 0) << "released after both were drawn";
  EXPECT_EQ(second->out.texture->count, 0);
  // The texture inputs take units in order, starting at 0 for the first one after the program.
  EXPECT_EQ(rc()->boundTexture[0], first->out.textureName);
  EXPECT_EQ(rc()->boundTexture[1], second->out.textureName);
  EXPECT_EQ(rc()->currentMaterial, material);
}


// A node that stands twice among the inputs draws twice, into two sets; both pins must be
// given back, although its output record names only the second set by then.
TEST_F(MaterialCache, InputStandingTwiceLeavesNoSetPinned) {
  ZProgramNode* program = linkedProgram(nodes, R"(
uniform sampler2D input0;
uniform sampler2D input1;
uniform sampler2D input2;
void main() { gl_FragColor = texture2D(input0, vec2(0.0)) + texture2D(input1, vec2(0.0)) + texture2D(input2, vec2(0.0)); }
)");
  ZMaterial* material = nodes.keep(new ZMaterial());
  rebuildParameters(material, program->record, 3);
  SetProducer* twice = nodes.keep(new SetProducer());
  SetProducer* between = nodes.keep(new SetProducer());
  setInputs(material, {program, twice, between, twice});

  pushRenderTarget(16, 16, 3, 0, 1, renderTargetKey(16, 16, 3, 0, 1));
  // Slot 1 is the first pushed target, as depth 0 stands for the screen.
  TextureSetPool& pool = rc()->targetStack[1]->pool;
  // One evaluation needs three sets, as two are pinned while the third is taken. If one pin were
  // lost per frame, the four free sets would drop to three and then two, and the third frame would
  // have to grow the pool to 8. Three frames are therefore enough for the capacity check to
  // notice.
  for (int frame = 0; frame < 3; ++frame) {
    material->evaluate();
    EXPECT_TRUE(pool.used.empty()) << "frame " << frame;
    EXPECT_EQ(pool.capacity, 4) << "frame " << frame << ": no set is lost to a pin never given back";
  }
  popRenderTarget();
}

}  // namespace
