#include <gtest/gtest.h>

#include <cfenv>

#include "platform/GlEntryPoints.h"

namespace {

// Mesa returns a stub for any entry-point name, so the context's strings decide.
TEST(GlEntryPoints, VersionAndExtensionStringsNameWhatIsMissing) {
  const std::string fbo = "GL_ARB_multisample GL_EXT_framebuffer_object GL_EXT_texture3D";
  const struct {
    const char* version;
    std::string extensions;
    const char* missing;
  } cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", fbo, ""},
      {"2.0", fbo, ""},
      {"1.4 Mesa 7.0", fbo, "OpenGL 2.0"},
      {"", fbo, "OpenGL 2.0"},
      {"3.1 Mesa 22.3.6", "GL_ARB_multisample GL_EXT_framebuffer_object_extra", "GL_EXT_framebuffer_object"},
      {"3.1 Mesa 22.3.6", "", "GL_EXT_framebuffer_object"},
  };
  for (const auto& c : cases) EXPECT_EQ(missingGlFeature(c.version, c.extensions), c.missing) << c.version;
}

float argumentSeen = 0.0f;
int roundingSeen = -1;
int recordCall(float x) {
  argumentSeen = x;
  roundingSeen = std::fegetround();
  return 7;
}

// The driver runs rounding to nearest, while the caller's arithmetic, the conversion of the
// arguments to the parameter types included, keeps the caller's mode (the show's truncation).
TEST(CallGl, RunsTheCallRoundingToNearestOnArgumentsTheCallerConverted) {
  ScopedRounding truncating(FE_TOWARDZERO);
  volatile double third = 1.0 / 3.0;
  EXPECT_EQ(callGl(recordCall, third), 7);
  EXPECT_EQ(roundingSeen, FE_TONEAREST);
  EXPECT_EQ(argumentSeen, 0.3333333134651184f) << "converted truncating (to nearest: 0.33333334)";
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO) << "the caller's mode is back after the call";
}

}  // namespace
