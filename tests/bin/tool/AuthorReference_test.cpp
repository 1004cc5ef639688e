#include "tool/AuthorReference.h"

#include <gtest/gtest.h>

#include "contentc/TextFile.h"
#include "factories/SceneNodeTable.h"
#include "synth/SynthParameters.h"
#include "texgen/TextureOperators.h"

namespace {

// content/REFERENCE.md is the generator's output; a change to a table shows here until the
// file is made again.
TEST(AuthorReference, TheCommittedReferenceIsCurrent) {
  std::string committed;
  ASSERT_TRUE(readTextFile(SILLOW_SOURCE_DIR "/content/REFERENCE.md", &committed));
  EXPECT_TRUE(committed == authorReference())
      << "content/REFERENCE.md is stale: build/sillow-tool reference > content/REFERENCE.md";
}

// An author reads what a parameter does, and what leaving it out (0) gives, from its row.
TEST(AuthorReference, EveryParameterSaysWhatItMeans) {
  auto check = [](const std::string& owner, const std::vector<ParameterSpec>& params) {
    for (const ParameterSpec& p : params) EXPECT_STRNE(p.meaning, "") << owner << " " << p.name;
  };
  for (const SceneNodeType& type : sceneNodeTypes()) check(type.name, type.params);
  for (const SynthNodeSpec& spec : synthNodeSpecs()) check(spec.name, spec.params);
  check("settings", instrumentSettingsSpec().params);
  for (const TextureOperatorInfo& op : textureOperators()) check(op.name, op.parameters);
}

TEST(AuthorReference, DescribesEveryKindOfName) {
  const struct {
    const char* name;
    const char* expected;  // a line the entry holds
  } cases[] = {
      {"Camera", "| `fov` | number, animatable | any | degrees | vertical field of view; 0 sees nothing |"},
      {"ASDRGain", "| 13 | `releaseCurve` | number | 0 to 1 | — | as attackCurve, for the release; 0 makes a release crawl"},
      {"settings", "| 1 | `playMode` | choice | 0 to 1 |"},
      {"Mix", "| `iColorOp` | integer |"},
      {"modelViewProjectionMatrix", "`mat4`: object to clip space"},
  };
  for (const auto& c : cases) EXPECT_NE(describeEntry(c.name).find(c.expected), std::string::npos) << c.name;
  EXPECT_EQ(describeEntry("Camra"), "");
  for (const std::string& name : referenceNames()) EXPECT_NE(describeEntry(name), "") << name;
}

}  // namespace
