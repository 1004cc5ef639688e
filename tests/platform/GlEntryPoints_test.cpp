#include <gtest/gtest.h>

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

}  // namespace
