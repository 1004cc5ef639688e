#pragma once
// The author's reference, made from the engine's own tables so that it cannot drift from
// them: every scene node type and synthesizer node with its parameters (kind, range, unit,
// what 0 means), the uniforms and attributes the engine feeds scene shaders, and every
// texture operator's parameters. content/REFERENCE.md holds it; a test fails when stale.

#include <string>
#include <vector>

// The whole reference in Markdown.
std::string authorReference();

// The entry of one name (a scene node type, a synthesizer node, "settings", a texture
// operator or a built-in uniform), "" when nothing has that name.
std::string describeEntry(const std::string& name);

// Every name describeEntry knows.
std::vector<std::string> referenceNames();
