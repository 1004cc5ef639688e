// Writes a SceneModel as scene text; reading the text back gives the same model.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contentc/SceneCompiler.h"
#include "contentc/SceneModel.h"
#include "factories/SceneNodeTable.h"
#include "scene/NodeTypes.h"

namespace {

// Finite values and infinities go out as decimal text that strtof turns back into the same float,
// and a NaN goes out as its bits.
std::string number(float v) {
  char buffer[40];
  // A NaN equals nothing, itself included, so the read-back test below could not accept it, and
  // plain text would lose its payload bits.
  if (std::isnan(v)) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::snprintf(buffer, sizeof buffer, "bits:0x%08x", bits);
    return buffer;
  }
  // The shortest form that reads back as the same float.
  for (int digits = 6;; ++digits) {
    // Nine significant digits identify any float, so the loop ends there at the latest. 0.1f
    // passes at six digits as 0.1, while 16777216 needs eight because six give 16777200.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buffer, nullptr) == v || digits == 9) return buffer;
  }
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  // Taken as unsigned, bytes from 0x80 up are not negative, so they miss the control-character
  // test and pass through unchanged.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A word as it stands, unless the reader would split it: then quoted. (A function name must
// stay a plain word, and the reader keeps any other byte in one.)
std::string word(const std::string& s) {
  // The length 7 keeps the trailing NUL in the set, where a plain literal would end before it. An
  // empty word is quoted too, since bare it would vanish from the line.
  bool plain = !s.empty() && s.find_first_of(std::string(" \t\r\n\"#\0", 7)) == std::string::npos;
  return plain ? s : quoted(s);
}

// Compares bits, not values: -0.0f equals 0.0f but has its sign bit set, so it counts as
// non-default and is written out.
bool isZero(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits == 0;
}

// Indices count from 1, with 0 meaning no function. With three names, 1 gives the first name and 4
// falls back to "fn4".
std::string functionName(const std::vector<std::string>& names, int index) {
  return index >= 1 && index <= static_cast<int>(names.size()) ? names[index - 1] : "fn" + std::to_string(index);
}

// The parameter's value words, or an empty string when it holds the default and is not animated.
std::string paramLine(const SceneParam& p, const std::vector<std::string>& functions) {
  std::string value;
  bool isDefault = true;
  switch (p.kind) {
    case 'f':
      value = number(p.floatValue);
      isDefault = isZero(p.floatValue);
      break;
    case 'i':
    case 'e':
      value = std::to_string(p.intValue);
      isDefault = p.intValue == 0;
      break;
    case 'v':
    case 'c':
      for (int k = 0; k < (p.kind == 'v' ? 3 : 4); ++k) {
        value += (k ? " " : "") + number(p.vectorValue[k]);
        // One component other than zero makes the whole vector non-default, and then all its
        // components are written.
        isDefault = isDefault && isZero(p.vectorValue[k]);
      }
      break;
    case 's':
      value = quoted(p.text);
      isDefault = p.text.empty();
      break;
    case 'L':
      value = p.function ? functionName(functions, p.function) : "none";
      isDefault = p.function == 0;
      break;
    default: return "";
  }
  if (p.driver) {
    value += " driver " + functionName(functions, p.driver) + " " + number(p.driverScale);
    // A driven parameter needs its line even when its own value is the default, or the driver
    // would be lost.
    isDefault = false;
  }
  return isDefault ? "" : "  " + p.name + " " + value + "\n";
}

// A delimiter that no line of the text equals, with or without a carriage return.
std::string delimiter(const std::string& text) {
  // The added newlines let the first and last lines match as whole lines. A text that is just GLSL
  // is found this way and gets GLSL1 as its delimiter.
  const std::string lines = "\n" + text + "\n";
  for (int n = 0;; ++n) {
    std::string d = n ? "GLSL" + std::to_string(n) : "GLSL";
    if (lines.find("\n" + d + "\n") == std::string::npos && lines.find("\n" + d + "\r\n") == std::string::npos)
      return d;
  }
}

// The delimiter has to start a line, so a text without a final newline gets one added, and noeol
// tells the reader to take it away again.
std::string sourceBlock(const std::string& text) {
  std::string d = delimiter(text);
  bool eol = text.empty() || text.back() == '\n';
  std::string out = "  source <<" + d + (eol ? "" : " noeol") + "\n";
  out += text;
  if (!eol) out += '\n';
  return out + d + "\n";
}

}  // namespace

// Both name lists are gathered first, because a node may refer to a function or effect that stands
// later in the model. Function references count from 1, effect references from 0.
std::string writeSceneText(const SceneModel& model) {
  std::vector<std::string> functions;
  for (int index : model.functionNodes()) functions.push_back(model.nodes[index].functionName);
  std::vector<std::string> effects;
  for (int index : model.effectDefinitionNodes()) effects.push_back(model.nodes[index].params[0].text);

  std::string out;
  int page = -1;
  for (const SceneNode& n : model.nodes) {
    // Nodes keep the model's order, so a page heading appears at each change of page, and a page
    // that comes up again gets a second heading.
    if (n.page != page) {
      page = n.page;
      out += (out.empty() ? "" : "\n") + std::string("page ") + std::to_string(page) + "\n";
    }
    out += "node " + nodeTypeById(n.type)->name + " at " + std::to_string(n.column) + " " + std::to_string(n.row);
    if (n.span != 1) out += " span " + std::to_string(n.span);
    if (n.type == kFunction) out += " name " + word(n.functionName);
    if (isPostEffectType(n.type) && n.effect >= 0 && n.effect < static_cast<int>(effects.size()))
      out += " effect " + word(effects[n.effect]);
    out += "\n";
    if (hasUniformNames(n.type) && !n.uniformNames.empty()) {
      out += "  uniforms";
      for (const std::string& name : n.uniformNames) out += " " + word(name);
      out += "\n";
    }
    for (const SceneParam& p : n.params) out += paramLine(p, functions);
    if (isShaderType(n.type)) out += sourceBlock(n.source);
  }
  return out;
}
