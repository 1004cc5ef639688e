/*
 * Builds Markdown text from the tables of scene node types, synthesizer nodes, texture operators
 * and built-in uniforms. Small helpers turn one parameter into table cells, and the entry
 * functions put a heading and a table around them. The whole reference and the lookup of a single
 * name share those entry functions, so a node or operator reads the same in both; a uniform is a
 * table row in the first and an entry of its own in the second. Nothing is kept between calls:
 * each function returns a new string.
 */
#include "AuthorReference.h"

#include <cmath>
#include <cstdio>

#include "factories/SceneNodeTable.h"
#include "gpu/ProgramRecord.h"
#include "gpu/Programs.h"
#include "synth/SynthParameters.h"
#include "texgen/TextureOperators.h"

namespace {

// Nine significant digits without trailing zeros: 80.0 gives "80", and a float 0.1 widened to
// double gives "0.100000001". The longest result, with sign and exponent, stays well inside the 32
// bytes.
std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", x);
  return text;
}

// An infinite bound stands for an open side. The case of two open sides comes first, so the two
// tests after it can take the other bound as finite: 0 and infinity give "≥ 0", 0 and 1 give "0 to
// 1". A kind that is not numeric gives "any" whatever its bounds hold.
std::string rangeOf(const ParameterSpec& p) {
  if (!isNumericKind(p.kind) || (std::isinf(p.low) && std::isinf(p.high))) return "any";
  if (std::isinf(p.high)) return "≥ " + number(p.low);
  if (std::isinf(p.low)) return "≤ " + number(p.high);
  return number(p.low) + " to " + number(p.high);
}

// The wording of the Kind column. A kind without a case here shows as "?" in the table instead of
// failing.
std::string kindOf(char kind) {
  switch (kind) {
    case 'f': return "number";
    case 'i': return "integer";
    case 'e': return "choice";
    case 't': return "placeholder";
    case 'L': return "function name";
    case 'x': return "shader text";
    case 's': return "string";
    case 'c': return "colour r g b a";
    case 'v': return "vector x y z";
  }
  return "?";
}

// Puts a dash where a table cell would be blank. The first character is read at once, so text must
// not be null.
std::string cell(const char* text) { return *text ? text : "—"; }

// The column count of the heading, its rule line and the rows must agree, so a new column has to
// be added in both headings and in the row code. An empty list gives a sentence in place of a
// table.
std::string parameterTable(const std::vector<ParameterSpec>& params, bool numbered) {
  if (params.empty()) return "No parameters.\n";
  std::string out = numbered ? "| # | Parameter | Kind | Range | Unit | Meaning (a parameter left out is 0) |\n|---|---|---|---|---|---|\n"
                             : "| Parameter | Kind | Range | Unit | Meaning (a parameter left out is 0) |\n|---|---|---|---|---|\n";
  for (const ParameterSpec& p : params) {
    // Ends without a closing bar because the next piece starts with one. The number is the
    // parameter's own slot and not a running count, so it stays right when slots are skipped or
    // out of order.
    if (numbered) out += "| " + std::to_string(p.slot) + " ";
    out += "| `" + p.name + "` | " + kindOf(p.kind) + (p.linkable ? ", animatable" : "") + " | " + rangeOf(p) + " | " +
           cell(p.unit) + " | " + cell(p.meaning) + " |\n";
  }
  return out;
}

std::string sceneEntry(const SceneNodeType& type) {
  std::string out = "### " + type.name + " (scene node " + std::to_string(type.id) + ")\n\n";
  if (!type.meaning.empty()) out += type.meaning + "\n\n";
  // These two types take parameters that depend on the content, which the fixed table below cannot
  // list; a sentence says where they come from.
  if (type.id == 35) out += "Then one parameter per name of its Program's `uniforms` line.\n\n";
  if (type.id == 181) out += "Its parameters are the uniforms of its effect definition.\n\n";
  return out + parameterTable(type.params, false) + "\n";
}

// Reads the low four bits as a set, bit c standing for kNames[c]: 5 (binary 101) gives "voice,
// instrument modulation (0-15)". Higher bits are ignored, and 0 gives an empty string, which
// synthEntry avoids by testing for it first.
std::string columnsOf(unsigned columns) {
  static const char* const kNames[] = {"voice", "instrument", "instrument modulation (0-15)", "voice modulation (16-31)"};
  std::string out;
  for (int c = 0; c < 4; ++c)
    if (columns & (1u << c)) out += (out.empty() ? "" : ", ") + std::string(kNames[c]);
  return out;
}

// A spec with no columns is taken for the settings line, which has no node number to show. The
// table is numbered because synthesizer parameters can also be given by number.
std::string synthEntry(const SynthNodeSpec& spec) {
  std::string out = "### " + spec.name;
  out += spec.columns ? " (synthesizer node " + std::to_string(spec.code) + ": " + columnsOf(spec.columns) + ")\n\n"
                      : " (the instrument's settings line)\n\n";
  if (*spec.meaning) out += std::string(spec.meaning) + "\n\n";
  return out + parameterTable(spec.params, true) + "\n";
}

// Has its own table instead of parameterTable: there is no Range column, and a colour is shown
// with commas, as its value is written for an operator.
std::string operatorEntry(const TextureOperatorInfo& op) {
  std::string out = "### " + std::string(op.name) + " (texture operator)\n\n" + op.meaning + "\n\n";
  if (op.parameters.empty()) return out + "No parameters.\n\n";
  out += "| Parameter | Kind | Unit | Meaning (a parameter left out is 0) |\n|---|---|---|---|\n";
  for (const ParameterSpec& p : op.parameters)
    out += "| `" + p.name + "` | " + (p.kind == 'c' ? "colour r,g,b,a" : kindOf(p.kind)) + " | " + cell(p.unit) + " | " +
           cell(p.meaning) + " |\n";
  return out + "\n";
}

// What the engine feeds each built-in uniform.
const char* uniformMeaning(BuiltinUniform b) {
  // There is no default case, so a compiler that warns about unhandled enumerators points at a
  // uniform added without a meaning. The count is listed only to complete the switch and falls
  // through to the empty string.
  switch (b) {
    case kPermTexture: return "`sampler2D`: the noise permutation table";
    case kGradTexture: return "`sampler2D`: the noise gradient table";
    case kRtWidth: return "`float`: width in pixels of the target being drawn";
    case kRtHeight: return "`float`: height in pixels of the target being drawn";
    case kModelMatrix: return "`mat4`: object to world space (the transforms under the camera or LookAt)";
    case kViewMatrix: return "`mat4`: world to eye space (the LookAt)";
    case kProjectionMatrix: return "`mat4`: the camera's perspective";
    case kNormalMatrix: return "`mat3`: object-space normals to eye space";
    case kModelViewMatrix: return "`mat4`: object to eye space";
    case kModelViewProjectionMatrix: return "`mat4`: object to clip space, for `gl_Position`";
    case kInverseModelViewMatrix: return "`mat4`: eye to object space";
    case kInverseViewMatrix: return "`mat4`: eye to world space";
    case kInverseModelMatrix: return "`mat4`: world to object space";
    case kBuiltinUniformCount: break;
  }
  return "";
}

// b must be below kBuiltinUniformCount. The meaning already begins with the type, so the entry
// needs no separate line for it.
std::string uniformEntry(int b) {
  return "### " + std::string(builtinUniformName(b)) + " (uniform the engine feeds)\n\n" +
         uniformMeaning(static_cast<BuiltinUniform>(b)) + ".\n\n";
}

std::string uniformSection() {
  std::string out =
      "## Uniforms and attributes of scene shaders\n\n"
      "The engine's matrices are uniforms: `ftransform()` and `gl_ModelViewProjectionMatrix` do not see the "
      "cameras and transforms. A program gets each of these that it declares:\n\n"
      "| Uniform | Type and meaning |\n|---|---|\n";
  for (int b = 0; b < kBuiltinUniformCount; ++b)
    out += "| `" + std::string(builtinUniformName(b)) + "` | " + uniformMeaning(static_cast<BuiltinUniform>(b)) + " |\n";
  // The texture inputs are not among the built-in uniforms looped over above, so their rows are
  // fixed text.
  out +=
      "| `input0` ... `input3` | `sampler2D`: a material's or operator's texture inputs |\n"
      "| `input0active` ... `input3active` | `int`: 1 when that input has a texture, else 0 |\n\n"
      "Any other uniform is the program's own: its name starts with its kind (`f` float, `i` int, `v` vec3, "
      "`c` vec4 colour), the `Program`'s `uniforms` line lists it, and the `Material` gives its value. "
      "Attributes: `gl_Vertex`, `gl_Normal`, `gl_Color` (face colours of the cube; a spawned copy's colour, "
      "its alpha k / copies), `gl_MultiTexCoord0`.\n\n";
  return out;
}

}  // namespace

std::string authorReference() {
  std::string out =
      "# Author's reference\n\n"
      "Generated by `build/sillow-tool reference > content/REFERENCE.md` from the engine's own tables; a test "
      "fails when this file is stale. `sillow-tool describe NAME` prints one entry. Formats and examples: "
      "`content/README.md` and `examples/`.\n\n";
  out += uniformSection();
  out += "## Scene nodes\n\n";
  for (const SceneNodeType& type : sceneNodeTypes())
    if (type.id <= 181) out += sceneEntry(type);
  // One sentence replaces an entry for each type above 181, which the loop leaves out.
  // describeEntry has no such limit.
  out += "Types 182 to 255 (`PPEffect182` ...) are operators that take no uniforms of their own.\n\n";
  out += "## Synthesizer nodes\n\nParameters by name (`cutoff=80`) or number (`p3=80`).\n\n";
  for (const SynthNodeSpec& spec : synthNodeSpecs()) out += synthEntry(spec);
  // The settings line is a spec apart from the synthesizer node table, so here, in describeEntry
  // and in referenceNames it is added by hand.
  out += synthEntry(instrumentSettingsSpec());
  out += "## Texture operators\n\nParameters of `sillow-tool texop NAME name=value`, and the uniforms of an "
         "`EffectDefinition` for that operator.\n\n";
  for (const TextureOperatorInfo& op : textureOperators()) out += operatorEntry(op);
  return out;
}

// Looks through every table without stopping at the first hit, so a name found in several gives
// all its entries one after the other.
std::string describeEntry(const std::string& name) {
  std::string out;
  if (const SceneNodeType* type = nodeTypeByName(name)) out += sceneEntry(*type);
  for (const SynthNodeSpec& spec : synthNodeSpecs())
    if (spec.name == name) out += synthEntry(spec);
  if (name == "settings") out += synthEntry(instrumentSettingsSpec());
  for (const TextureOperatorInfo& op : textureOperators())
    if (op.name == name) out += operatorEntry(op);
  for (int b = 0; b < kBuiltinUniformCount; ++b)
    if (name == builtinUniformName(b)) out += uniformEntry(b);
  return out;
}

// Walks the same tables as describeEntry; a table added to one must be added to the other, or
// names go missing from the suggestions for a mistyped name.
std::vector<std::string> referenceNames() {
  std::vector<std::string> names = {"settings"};
  for (const SceneNodeType& type : sceneNodeTypes()) names.push_back(type.name);
  for (const SynthNodeSpec& spec : synthNodeSpecs()) names.push_back(spec.name);
  for (const TextureOperatorInfo& op : textureOperators()) names.push_back(op.name);
  for (int b = 0; b < kBuiltinUniformCount; ++b) names.push_back(builtinUniformName(b));
  return names;
}
