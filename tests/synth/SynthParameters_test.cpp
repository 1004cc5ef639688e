/*
 * Checks the table of node types and their parameters against the factory that builds the nodes.
 * Each row is first checked for form, then built once in every column it claims, using one
 * instrument and its first voice.
 */
#include "synth/SynthParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "synth/Instrument.h"
#include "synth/Node.h"

namespace {

// Zero must lie in every parameter's range, not just the default, since a skipped parameter is
// sent as 0.
void expectWellFormed(const SynthNodeSpec& type) {
  std::set<std::string> names;
  for (size_t i = 0; i < type.params.size(); ++i) {
    const ParameterSpec& p = type.params[i];
    SCOPED_TRACE(type.name + "." + p.name);
    EXPECT_EQ(p.slot, static_cast<int>(i) + 1) << "rows follow the node's slots from 1";
    EXPECT_TRUE(names.insert(p.name).second) << "name given twice";
    EXPECT_TRUE(p.kind == 'f' || p.kind == 'i' || p.kind == 'e') << p.kind;
    EXPECT_TRUE(std::isfinite(p.low) && std::isfinite(p.high) && p.low <= p.high) << p.low << " " << p.high;
    EXPECT_TRUE(inRange(p, p.defaultValue)) << p.defaultValue;
    EXPECT_TRUE(inRange(p, 0.0)) << "a parameter left out before a later one is 0";
  }
}

// Every row names a type the factory builds in each of its columns, once per column.
TEST(SynthParameters, EveryTypeIsBuiltByTheFactoryWhereTheTableSaysAndOnlyOnce) {
  Instrument instrument;
  std::set<std::pair<int, int>> seen;
  for (const SynthNodeSpec& type : synthNodeSpecs()) {
    expectWellFormed(type);
    // A row without columns would pass through the loop below without being built at all.
    EXPECT_NE(type.columns, 0u) << type.name;
    for (NodeColumn column :
         {kColumnVoiceAudio, kColumnInstrumentAudio, kColumnInstrumentModulator, kColumnVoiceModulator}) {
      if (!(type.columns & columnBit(column))) continue;
      // A code may recur in different columns but not within one.
      EXPECT_TRUE(seen.insert({column, type.code}).second) << type.name << " in column " << column;
      // Both kinds of modulator use section 2; index and voice tell them apart.
      const int section = column == kColumnVoiceAudio ? 0 : column == kColumnInstrumentAudio ? 1 : 2;
      const int index = column == kColumnVoiceModulator ? 16 : 0;
      // Instrument-wide nodes get no voice.
      Voice* voice = column == kColumnVoiceAudio || column == kColumnVoiceModulator ? instrument.voices[0].get() : nullptr;
      std::unique_ptr<Node> node(createSynthNode(column, &instrument, voice, index, section, type.code));
      EXPECT_NE(node, nullptr) << type.name << " in column " << column;
    }
  }
  expectWellFormed(instrumentSettingsSpec());
}

}  // namespace
