#pragma once
// Names of the instrument node types and their parameters, by section, as the song
// source writes them: the synthesizer's own table read by section and slot.

#include <string>
#include <vector>

#include "synth/SynthParameters.h"

constexpr int kSongSectionCount = 4;
constexpr int kSettingsType = 255;  // a record that creates nothing and only carries parameters

using SongNodeType = SynthNodeSpec;

// "voice", "instrument", "modulation", "settings".
const char* songSectionName(int section);
// Number of node slots of a section: 33, 30, 32, 1.
int songSectionSlots(int section);

// The type a name denotes at this section and slot; null when the slot cannot hold it.
const SongNodeType* findSongNodeType(int section, int index, const std::string& name);
// The type of a code at this section and slot; null for codes that create no node there.
const SongNodeType* songNodeTypeByCode(int section, int index, int code);
// The instrument settings (section 3).
const SongNodeType& songSettingsType();

// What parameter n of a type takes; null past its named parameters (or for a null type).
const ParameterSpec* songParameterSpec(const SongNodeType* type, int number);
// Parameter number of a name: the type's own names or "pN"; 0 when unknown.
int songParameterNumber(const SongNodeType* type, const std::string& name);
// The name of parameter n of a type (null type: no names), "pN" where the type has none.
std::string songParameterName(const SongNodeType* type, int number);

// Note names: "C-4" is note 60, "C#4" 61; notes outside octaves 0-9 are written as numbers.
std::string songNoteName(int note);
// A note name or a decimal note number; -1 when the text is neither.
int parseSongNote(const std::string& text);
// The note name a slip such as "A4", "a-4" or "Bb4" meant; "" when the text is no such slip.
std::string meantSongNote(const std::string& text);
