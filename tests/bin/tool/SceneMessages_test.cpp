#include "tool/SceneMessages.h"

#include <gtest/gtest.h>

namespace {

// A GL info log's places land on the file and line of the text they are in, counted across
// the texts compiled one after the other.
TEST(SceneMessages, ShaderLogPlacesLandInTheirFiles) {
  const char* own = "uniform float fA;\nvoid main() {\n  oops;\n}\n";         // lines 1-4
  const char* library = "float snoise(vec4 p) {\n  return p.x\n}\n";         // lines 5-7
  const char* other = "void main() {}\n";
  const std::vector<const char*> all = {other, own, library};
  const std::vector<ShaderOrigin> origins = {{"a.glsl", 1}, {"show.scene", 20}, {"lib.glsl", 1}};
  const struct {
    const char* log;
    std::vector<const char*> texts;
    std::vector<ShaderOrigin> origins;
    std::string expected;
  } cases[] = {
      {"0:3(3): error: `oops' undeclared", {own, library}, origins, "show.scene:22:3: error: `oops' undeclared"},
      {"0:7(1): error: syntax error", {own, library}, origins, "lib.glsl:3:1: error: syntax error"},
      {"0:1(1): warning: x\nno place here\n", {own}, origins, "show.scene:20:1: warning: x\nno place here"},
      {"0:2(5): error: y", {library}, {}, "shader text 2:2:5: error: y"},
  };
  for (const auto& c : cases) EXPECT_EQ(mapShaderLog(c.log, c.texts, all, c.origins), c.expected) << c.log;
}

}  // namespace
