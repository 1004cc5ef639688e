// Reads scene text into a SceneModel, validating everything the loader relies on.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "contentc/SceneCompiler.h"
#include "contentc/SceneModel.h"
#include "contentc/Suggestions.h"
#include "contentc/TextFile.h"
#include "factories/SceneNodeTable.h"
#include "scene/NodeTypes.h"

namespace {

// The messages below spell these limits out as 16 and 256, so change both together. The string
// limit applies to the decoded text: an escape such as \n counts as one byte.
constexpr int kMaxSpan = 16;
constexpr size_t kMaxStringBytes = 255;
constexpr size_t kMaxEffectDefinitions = 256;  // effect references are bytes

struct Token {
  std::string text;
  bool quoted = false;
};

// One parameter line, kept as tokens until its meaning can be settled. used is set once a pass has
// taken the line; read() reports a line that stays unused as an unknown parameter.
struct ParamLine {
  int line;
  std::vector<Token> tokens;  // tokens[0] is the parameter name
  bool used = false;
};

// A node with what cannot be resolved while its lines are read: the effect operator's name, which
// needs all the definitions, and the parameter lines, which may name functions defined further
// down.
struct RawNode {
  SceneNode node;
  std::string effectName;
  std::vector<ParamLine> lines;
};

// Ends reading at the first problem. It is caught in readSceneText, which puts the file name in
// front; line counts from 1.
class SceneError {
 public:
  SceneError(int line, std::string message) : line(line), message(std::move(message)) {}
  int line;
  std::string message;
};

// readSource records its line among the others, so this serves both the check for a second source
// and the check for a missing one.
bool hasSourceLine(const RawNode& raw) {
  for (const ParamLine& p : raw.lines)
    if (p.tokens[0].text == "source") return true;
  return false;
}

std::string quote(const std::string& s) { return "'" + s + "'"; }

// Splits a line into words and quoted strings; '#' outside a string starts a comment.
std::vector<Token> tokenize(const std::string& line, int lineNumber) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    // A carriage return counts as a blank, so files with CRLF line ends read the same. A '#' ends
    // the line even right after a word: in 'a#b' only 'a' remains.
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '\0') {
      throw SceneError(lineNumber, "a zero byte outside a comment");
    } else if (c == '"') {
      Token t;
      t.quoted = true;
      // Starts behind the opening quote and stops on the closing one, which is skipped after the
      // loop. An empty pair of quotes still gives a token, with empty text and quoted set.
      for (++i;; ++i) {
        if (i >= line.size()) throw SceneError(lineNumber, "unterminated string");
        char d = line[i];
        if (d == '"') break;
        if (d == '\0') throw SceneError(lineNumber, "strings cannot hold a zero byte");
        if (d != '\\') {
          t.text += d;
          continue;
        }
        if (++i >= line.size()) throw SceneError(lineNumber, "unterminated string");
        switch (line[i]) {
          case 'n': t.text += '\n'; break;
          case 't': t.text += '\t'; break;
          case '"': t.text += '"'; break;
          case '\\': t.text += '\\'; break;
          case 'x': {
            // Exactly two hex digits are taken, so \x412 is 'A' followed by '2'. The index stands
            // on the 'x', hence the test of i + 2; moving on by 2 leaves it on the last digit for
            // the loop's own step.
            if (i + 2 >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(line[i + 2])))
              throw SceneError(lineNumber, "bad escape in string");
            int value = std::stoi(line.substr(i + 1, 2), nullptr, 16);
            if (value == 0) throw SceneError(lineNumber, "strings cannot hold a zero byte");
            t.text += static_cast<char>(value);
            i += 2;
            break;
          }
          default: throw SceneError(lineNumber, "bad escape in string");
        }
      }
      ++i;
      tokens.push_back(t);
    } else {
      // The character here is none of those handled above, so the word has at least one character
      // and the outer loop moves on. A quote ends a word, so ab"c" gives two tokens.
      Token t;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"' &&
             line[i] != '#' && line[i] != '\0')
        t.text += line[i++];
      tokens.push_back(t);
    }
  }
  return tokens;
}

// Reads a plain number, or 'bits:' with the hex bit pattern of a float, which carries any value
// exactly: bits:3F800000 is 1.0. The value may have changed even when the result is false.
bool parseFloat(const Token& t, float& value) {
  if (t.quoted || t.text.empty()) return false;
  if (t.text.rfind("bits:", 0) == 0) {
    char* end = nullptr;
    errno = 0;
    unsigned long bits = std::strtoul(t.text.c_str() + 5, &end, 16);
    // The bound matters where unsigned long has 64 bits. The size test refuses a bare 'bits:',
    // which strtoul would read as 0 with nothing left over.
    if (*end || errno || bits > 0xFFFFFFFFul || t.text.size() == 5) return false;
    uint32_t b = static_cast<uint32_t>(bits);
    std::memcpy(&value, &b, sizeof value);
    return true;
  }
  char* end = nullptr;
  value = std::strtof(t.text.c_str(), &end);
  // The whole token must be a number: 1e3 passes, 1.5x does not.
  return *end == '\0';
}

// Accepts a decimal integer that fills the whole token and lies from low to high. errno catches
// numbers too large for long long, which strtoll would otherwise clamp. On failure the value is
// left alone.
bool parseInt(const Token& t, int64_t low, int64_t high, int64_t& value) {
  if (t.quoted || t.text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(t.text.c_str(), &end, 10);
  if (*end || errno || v < low || v > high) return false;
  value = v;
  return true;
}

// A missing token gives the same error as a bad one, so callers need not check the token count
// first. The limits passed in must fit an int.
int parseIntToken(const std::vector<Token>& tokens, size_t index, int64_t low, int64_t high, int line,
                  const std::string& what) {
  int64_t v = 0;
  if (index >= tokens.size() || !parseInt(tokens[index], low, high, v))
    throw SceneError(line, what + " must be an integer from " + std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(v);
}

void checkString(const std::string& s, int line) {
  if (s.size() > kMaxStringBytes) throw SceneError(line, "string is 256 bytes or longer");
}

// A shader file's text; found is false unless the path is a readable regular file.
std::string readFile(const std::string& path, bool& found) {
  // With an error code, a failed lookup counts as not found instead of throwing.
  std::error_code ignored;
  std::string text;
  found = std::filesystem::is_regular_file(path, ignored) && readTextFile(path, &text);
  return text;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A file named by a scene, beside it: "NAME" for a scene in the working folder.
std::string besideScene(const std::string& scene, const std::string& name) {
  // For the scene 'scenes/a.txt' and the name 'b.glsl' this gives 'scenes/b.glsl'.
  size_t slash = scene.find_last_of('/');
  return slash == std::string::npos ? name : scene.substr(0, slash) + "/" + name;
}

// What a material's unknown parameter says about the program it reads: none above it, one
// without a 'uniforms' line, or the names that program does declare.
std::string materialHint(const SceneModel& model, int program) {
  // The test for a negative index has to come first, since firstInputs holds -1 for a node without
  // an input.
  if (program < 0 || model.nodes[program].type != kProgram) return " (no Program above it)";
  const SceneNode& p = model.nodes[program];
  const std::string where = "its Program at page " + std::to_string(p.page) + " (" + std::to_string(p.column) + ", " +
                            std::to_string(p.row) + "), line " + std::to_string(p.line) + ",";
  if (p.uniformNames.empty()) return " (" + where + " has no 'uniforms' line: list the names there)";
  std::string names;
  for (const std::string& n : p.uniformNames) names += " " + n;
  return " (" + where + " declares only" + names + ")";
}

// Reads one scene in passes. Lines become raw nodes, which are sorted into record order; functions
// are numbered; own parameters are set; then effects and program uniforms are resolved through the
// model. Each pass relies on the ones before it, and the state is never reset, so an object is
// good for one call of read().
class Reader {
 public:
  Reader(const std::string& text, const std::string& fileName, const std::string& shaderDir)
      : fileName_(fileName), shaderDir_(shaderDir) {
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines_.push_back(line);
  }

  SceneModel read();

 private:
  void readLines();
  void readNodeHeader(const std::vector<Token>& tokens, int line);
  void readSource(RawNode& raw, const std::vector<Token>& tokens, int line, size_t& next);
  void placeNodes();
  void assignFunctions();
  void applyOwnParams(RawNode& raw);
  void applyUniformParams(RawNode& raw, const std::vector<std::string>& names);
  void applyValue(SceneParam& p, const ParamLine& pl, const std::string& typeName,
                  const ParameterSpec* info = nullptr);
  void checkOnce(const SceneParam& p, const ParamLine& pl, std::vector<const SceneParam*>& given);
  int functionIndex(const Token& name, int line) const;

  std::string fileName_;
  std::string shaderDir_;
  std::vector<std::string> lines_;
  // In file order until placeNodes sorts it. After that, index i here and in the model's nodes is
  // the same node.
  std::vector<RawNode> raw_;
  // -1 until the first 'page' line.
  int currentPage_ = -1;
  std::map<std::string, int> functions_;  // name -> function index
};

void Reader::readNodeHeader(const std::vector<Token>& t, int line) {
  if (currentPage_ < 0) throw SceneError(line, "node before the first 'page'");
  if (t.size() < 5 || t[2].text != "at") throw SceneError(line, "expected 'node TYPE at COLUMN ROW'");
  const SceneNodeType* type = nodeTypeByName(t[1].text);
  if (!type || t[1].quoted) {
    std::vector<std::string> names;
    for (const SceneNodeType& known : sceneNodeTypes()) names.push_back(known.name);
    throw SceneError(line, "unknown node type " + quote(t[1].text) + didYouMean(t[1].text, names));
  }
  RawNode raw;
  SceneNode& n = raw.node;
  n.type = type->id;
  n.page = currentPage_;
  n.line = line;
  // Accepts up to 255 here; placeNodes applies the real page limits, once the span is known.
  n.column = parseIntToken(t, 3, 0, 255, line, "column");
  n.row = parseIntToken(t, 4, 0, 255, line, "row");
  std::vector<std::string> keys;
  // The rest of the line is pairs of key and value in any order, each key at most once.
  for (size_t i = 5; i < t.size(); i += 2) {
    const std::string& key = t[i].text;
    if (i + 1 >= t.size()) throw SceneError(line, quote(key) + " needs a value");
    if (std::count(keys.begin(), keys.end(), key)) throw SceneError(line, quote(key) + " given twice");
    keys.push_back(key);
    if (key == "span") {
      int64_t span = 0;
      if (!parseInt(t[i + 1], 1, kMaxSpan, span)) throw SceneError(line, "span must be 1 to 16");
      n.span = static_cast<int>(span);
    } else if (key == "name" && n.type == kFunction) {
      if (t[i + 1].quoted) throw SceneError(line, "a function name is a plain word");
      n.functionName = t[i + 1].text;
    } else if (key == "effect" && isPostEffectType(n.type)) {
      raw.effectName = t[i + 1].text;
    } else {
      throw SceneError(line, "unexpected " + quote(key) + " for " + type->name);
    }
  }
  if (n.type == kFunction && n.functionName.empty()) throw SceneError(line, "Function needs 'name NAME'");
  if (isPostEffectType(n.type) && raw.effectName.empty())
    throw SceneError(line, type->name + " needs 'effect OPERATOR'");
  // Creates the parameters with default values in declaration order. applyOwnParams relies on
  // parameter k of the node matching entry k of the type.
  for (const ParameterSpec& info : type->params) {
    SceneParam p;
    p.name = info.name;
    p.kind = info.kind;
    p.linkable = info.linkable;
    n.params.push_back(p);
  }
  raw_.push_back(raw);
}

// A shader text: 'source file "PATH"' or 'source <<END [noeol]' followed by raw lines up to END.
void Reader::readSource(RawNode& raw, const std::vector<Token>& t, int line, size_t& next) {
  if (hasSourceLine(raw)) throw SceneError(line, "parameter 'source' set twice");
  // Recorded as already used, so that hasSourceLine finds it while the search for unknown
  // parameters passes over it.
  raw.lines.push_back({line, t, true});
  if (t.size() == 3 && t[1].text == "file" && t[2].quoted) {
    // The scene's own folder first, so that a file beside it wins over a built-in one.
    bool found = false;
    std::string path = besideScene(fileName_, t[2].text);
    std::string text = readFile(path, found);
    // The assignment inside the call keeps path at the file that was really read, as sourceFile
    // needs it below.
    if (!found) text = readFile(path = shaderDir_ + "/" + t[2].text, found);
    if (!found)
      throw SceneError(line, "shader file " + quote(t[2].text) + " not found beside the scene (" +
                                 directoryOf(fileName_) + ") or in " + shaderDir_);
    // The packed scene hands sources on as C strings, which would end at a zero byte.
    if (text.find('\0') != std::string::npos) throw SceneError(line, "shader file " + quote(t[2].text) + " holds a zero byte");
    raw.node.source = text;
    raw.node.sourceFile = path;
    raw.node.sourceLine = 1;
    return;
  }
  bool noEol = t.size() == 3 && t[2].text == "noeol" && !t[2].quoted;
  // The end word must be joined to '<<' and have at least one character, hence the minimum of 3.
  if ((t.size() != 2 && !noEol) || t[1].quoted || t[1].text.size() < 3 || t[1].text.compare(0, 2, "<<") != 0)
    throw SceneError(line, "expected 'source file \"PATH\"' or 'source <<END'");
  std::string end = t[1].text.substr(2);
  std::vector<std::string> body;
  // next is the caller's line index and already stands behind the 'source' line. Moving it here
  // keeps the shader text away from the tokenizer, so '#' and quotes in it have no special
  // meaning.
  for (;; ++next) {
    if (next >= lines_.size()) throw SceneError(line, "shader text not closed by " + quote(end));
    // The closing line must be the end word alone, without indentation; only a carriage return may
    // follow it.
    if (lines_[next] == end || lines_[next] == end + "\r") break;
    if (lines_[next].find('\0') != std::string::npos)
      throw SceneError(static_cast<int>(next) + 1, "shader text holds a zero byte");
    body.push_back(lines_[next]);
  }
  ++next;
  std::string text;
  for (size_t i = 0; i < body.size(); ++i) {
    if (i > 0) text += '\n';
    text += body[i];
  }
  // Lines were stored without their newlines, so the last one is put back unless noeol asks
  // otherwise. Lines a and b give "a\nb\n", or "a\nb" with noeol; an empty body stays empty.
  if (!body.empty() && !noEol) text += '\n';
  raw.node.source = text;
  raw.node.sourceFile = fileName_;
  // The text starts on the line after 'source', which keeps positions within it tied to the scene
  // file.
  raw.node.sourceLine = line + 1;
}

// Sorts the lines by their first word. Only page, node, uniforms and source lines are interpreted
// here; any other line is stored with the latest node, because function and uniform names may not
// be known yet.
void Reader::readLines() {
  // Pages may come in any order, but each at most once.
  std::vector<bool> pageSeen(SceneModel::kPageCount, false);
  size_t next = 0;
  while (next < lines_.size()) {
    int line = static_cast<int>(next) + 1;
    std::vector<Token> t = tokenize(lines_[next++], line);
    if (t.empty()) continue;
    for (const Token& token : t)
      if (token.quoted) checkString(token.text, line);
    // A quoted first word becomes empty, so "page" in quotes is no keyword and is refused below.
    // The page comparison there also stops a line after a new 'page' from joining the last node of
    // the page before.
    const std::string& word = t[0].quoted ? std::string() : t[0].text;
    if (word == "page") {
      currentPage_ = parseIntToken(t, 1, 0, SceneModel::kPageCount - 1, line, "page");
      if (t.size() != 2) throw SceneError(line, "expected 'page NUMBER'");
      if (pageSeen[currentPage_]) throw SceneError(line, "page " + std::to_string(currentPage_) + " appears twice");
      pageSeen[currentPage_] = true;
    } else if (word == "node") {
      readNodeHeader(t, line);
    } else if (raw_.empty() || raw_.back().node.page != currentPage_ || word.empty()) {
      throw SceneError(line, "expected 'page' or 'node'");
    } else if (word == "uniforms") {
      RawNode& raw = raw_.back();
      if (!hasUniformNames(raw.node.type))
        throw SceneError(line, "'uniforms' belongs only to Program and EffectDefinition nodes");
      if (!raw.node.uniformNames.empty()) throw SceneError(line, "'uniforms' given twice");
      if (t.size() - 1 > static_cast<size_t>(SceneModel::kMaxUniformNames))
        throw SceneError(line, "more than " + std::to_string(SceneModel::kMaxUniformNames) + " uniform names");
      for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].text.size() > SceneModel::kMaxUniformNameBytes)
          throw SceneError(line, "uniform name " + quote(t[i].text) + " is 50 bytes or longer");
        // The parameter itself is dropped; this only tests the name. Without the error,
        // applyUniformParams would leave such a name out silently.
        SceneParam p;
        if (!uniformParam(t[i].text, p))
          throw SceneError(line, "uniform name " + quote(t[i].text) + " has no kind prefix (f, i, v, c)");
        if (std::count(raw.node.uniformNames.begin(), raw.node.uniformNames.end(), t[i].text))
          throw SceneError(line, "uniform name " + quote(t[i].text) + " given twice");
        // The order of the names matters: it becomes the order of the uniform parameters and so of
        // their packed values.
        raw.node.uniformNames.push_back(t[i].text);
      }
    } else if (word == "source" && isShaderType(raw_.back().node.type)) {
      readSource(raw_.back(), t, line, next);
    } else {
      raw_.back().lines.push_back({line, t});
    }
  }
}

// Sorts the nodes into record order and checks that they fit their pages without overlapping.
void Reader::placeNodes() {
  // The span counts as well: column 60 with span 8 would cover cells 60 to 67 and is refused,
  // since 68 is more than 64.
  for (const RawNode& raw : raw_) {
    const SceneNode& n = raw.node;
    if (n.row >= SceneModel::kPageHeight || n.column + n.span > SceneModel::kPageWidth)
      throw SceneError(n.line, "cells (" + std::to_string(n.column) + ".." + std::to_string(n.column + n.span - 1) +
                                   ", " + std::to_string(n.row) + ") are off the page");
  }
  // Function indices, effect indices and the packed arrays all follow this order, so it must be
  // settled before any of them is assigned.
  std::stable_sort(raw_.begin(), raw_.end(), [](const RawNode& a, const RawNode& b) {
    const SceneNode& x = a.node;
    const SceneNode& y = b.node;
    if (x.page != y.page) return x.page < y.page;
    if (x.row != y.row) return x.row < y.row;
    return x.column < y.column;
  });
  // Comparing neighbours is enough: in a row sorted by column, if two nodes overlap, some adjacent
  // pair does too. A node at column 4 with span 3 covers 4 to 6, so the next may start at 7 but
  // not at 6.
  for (size_t i = 1; i < raw_.size(); ++i) {
    const SceneNode& a = raw_[i - 1].node;
    const SceneNode& b = raw_[i].node;
    if (a.page == b.page && a.row == b.row && a.column + a.span > b.column) {
      // Blames the node that comes later in the file, whichever side it is on, and names the other
      // one.
      const SceneNode& later = a.line > b.line ? a : b;
      const SceneNode& other = a.line > b.line ? b : a;
      throw SceneError(later.line, "node overlaps the node at (" + std::to_string(other.column) + ", " +
                                       std::to_string(other.row) + ") of line " + std::to_string(other.line));
    }
  }
}

// Numbers the functions from 1 in record order, as 0 stands for no function. Must run after
// placeNodes and before any parameter is applied, which lets a line name a function defined
// further down.
void Reader::assignFunctions() {
  int index = 0;
  for (const RawNode& raw : raw_) {
    if (raw.node.type != 1) continue;
    if (!functions_.emplace(raw.node.functionName, ++index).second)
      throw SceneError(raw.node.line, "function " + quote(raw.node.functionName) + " defined twice");
  }
}

// Returns the index from 1 up and never 0; an unknown or quoted name is an error, with a similar
// name suggested.
int Reader::functionIndex(const Token& name, int line) const {
  auto it = functions_.find(name.text);
  if (it == functions_.end() || name.quoted) {
    std::vector<std::string> names;
    for (const auto& [known, index] : functions_) names.push_back(known);
    throw SceneError(line, "no function named " + quote(name.text) + didYouMean(name.text, names));
  }
  return it->second;
}

// Sets a parameter from its line: the name, as many values as the kind needs, then optionally
// 'driver FUNCTION' and a scale. info carries the allowed range and is null for program uniforms,
// which have none declared.
void Reader::applyValue(SceneParam& p, const ParamLine& pl, const std::string& typeName,
                        const ParameterSpec* info) {
  const std::vector<Token>& t = pl.tokens;
  const std::string param = "parameter " + quote(p.name) + " of " + typeName;
  // Counted first so that the code below can index the tokens without further checks; value k is
  // token 1 + k.
  size_t values = 0;
  switch (p.kind) {
    case 'f': values = 1; break;
    case 'i': case 'e': case 's': case 'L': values = 1; break;
    case 'v': values = 3; break;
    case 'c': values = 4; break;
    default: throw SceneError(pl.line, param + " holds no value");
  }
  if (t.size() < 1 + values) throw SceneError(pl.line, param + " needs " + std::to_string(values) + " value(s)");
  switch (p.kind) {
    case 'f':
      if (!parseFloat(t[1], p.floatValue)) throw SceneError(pl.line, param + " expects a number");
      if (info && !inRange(*info, p.floatValue)) throw SceneError(pl.line, param + " must be " + rangeText(*info));
      break;
    case 'i':
    case 'e': {
      int64_t v = 0;
      if (!parseInt(t[1], INT32_MIN, INT32_MAX, v)) throw SceneError(pl.line, param + " expects an integer");
      if (info && !inRange(*info, static_cast<double>(v))) throw SceneError(pl.line, param + " must be " + rangeText(*info));
      p.intValue = static_cast<int32_t>(v);
      break;
    }
    case 'v':
    case 'c':
      for (size_t k = 0; k < values; ++k)
        if (!parseFloat(t[1 + k], p.vectorValue[k]))
          throw SceneError(pl.line, param + " expects " + std::to_string(values) + " numbers");
      break;
    case 's':
      if (!t[1].quoted) throw SceneError(pl.line, param + " expects a quoted string");
      p.text = t[1].text;
      break;
    case 'L':
      if (t[1].quoted) throw SceneError(pl.line, param + " expects a function name");
      // 0 is the stored form of no link, and 'none' is recognised before functions are looked up.
      p.function = t[1].text == "none" ? 0 : functionIndex(t[1], pl.line);
      break;
  }
  // The first token behind the values. In 'speed 1 driver wave 2' it is token 2, the function is
  // token 3 and the scale token 4.
  size_t i = 1 + values;
  if (i < t.size() && t[i].text == "driver" && !t[i].quoted) {
    if (!p.linkable) throw SceneError(pl.line, param + " cannot be animated");
    if (i + 1 >= t.size()) throw SceneError(pl.line, "'driver' needs a function name");
    p.driver = functionIndex(t[i + 1], pl.line);
    p.driverScale = 1.0f;
    if (i + 2 < t.size() && !parseFloat(t[i + 2], p.driverScale))
      throw SceneError(pl.line, "driver scale expects a number");
    // Moves past what was read: 3 tokens with a scale, 2 without. In the example i goes from 2 to
    // 5, the token count, so nothing is left over for the error below.
    i += i + 2 < t.size() ? 3 : 2;
  }
  if (i < t.size()) throw SceneError(pl.line, "unexpected " + quote(t[i].text) + " after " + param);
}

// Recognises a parameter by its address, so the params vector must not grow while the list is in
// use.
void Reader::checkOnce(const SceneParam& p, const ParamLine& pl, std::vector<const SceneParam*>& given) {
  if (std::count(given.begin(), given.end(), &p)) throw SceneError(pl.line, "parameter " + quote(p.name) + " given twice");
  given.push_back(&p);
}

// Takes the lines that name a declared parameter and leaves the others unused, as they may belong
// to program uniforms that are not known yet.
void Reader::applyOwnParams(RawNode& raw) {
  const SceneNodeType* type = nodeTypeById(raw.node.type);
  std::vector<const SceneParam*> given;
  for (ParamLine& pl : raw.lines) {
    if (pl.used) continue;
    for (size_t k = 0; k < raw.node.params.size(); ++k) {
      SceneParam& p = raw.node.params[k];
      if (p.name != pl.tokens[0].text || pl.tokens[0].quoted) continue;
      checkOnce(p, pl, given);
      // Index k is valid for both lists because the node still has only the parameters copied from
      // its type.
      applyValue(p, pl, type->name, &type->params[k]);
      pl.used = true;
      break;
    }
  }
}

// Adds a parameter for each program uniform and then applies the remaining lines to them. Uniforms
// without a line keep their defaults, as the packed arrays hold a value for each. All are added
// before checkOnce takes the first address.
void Reader::applyUniformParams(RawNode& raw, const std::vector<std::string>& names) {
  // The number of own parameters, and so the index of the first uniform; the search below starts
  // there.
  size_t own = raw.node.params.size();
  for (const std::string& name : names) {
    SceneParam p;
    if (uniformParam(name, p)) raw.node.params.push_back(p);
  }
  const SceneNodeType* type = nodeTypeById(raw.node.type);
  std::vector<const SceneParam*> given;
  for (ParamLine& pl : raw.lines) {
    if (pl.used) continue;
    for (size_t k = own; k < raw.node.params.size(); ++k) {
      if (raw.node.params[k].name != pl.tokens[0].text) continue;
      checkOnce(raw.node.params[k], pl, given);
      applyValue(raw.node.params[k], pl, type->name);
      pl.used = true;
      break;
    }
  }
}

std::string describe(const SceneNode& n) {
  return nodeTypeById(n.type)->name + (n.type == kFunction ? " " + quote(n.functionName) : "") + " at (" +
         std::to_string(n.column) + ", " + std::to_string(n.row) + ") of page " + std::to_string(n.page);
}

// Evaluating a node that reaches back to itself would never end.
void checkEvaluationCycles(const SceneModel& model) {
  std::vector<int> cycle = model.evaluationCycle();
  if (cycle.empty()) return;
  std::string path;
  // The cycle ends with its first node again, so the message reads as a closed path: A -> B -> A.
  for (int node : cycle) path += (path.empty() ? "" : " -> ") + describe(model.nodes[node]);
  throw SceneError(model.nodes[cycle.front()].line, "evaluation cycle: " + path);
}

// The loader links the grid in order, and a call stands for its function's first input only once
// the function is linked: a call that a node reads before that would silently give it nothing.
void checkEarlyCalls(const SceneModel& model) {
  std::vector<std::pair<int, int>> early;
  model.resolvedInputs(&early);
  if (early.empty()) return;
  const SceneNode& below = model.nodes[early[0].first];
  const SceneNode& call = model.nodes[early[0].second];
  // Function indices start at 1 and the list at 0, hence the minus 1. The call's function cannot
  // be 0 here, because only calls waiting for a function are reported.
  const SceneNode& function = model.nodes[model.functionNodes()[call.params[0].function - 1]];
  throw SceneError(call.line, describe(call) + " is read by " + describe(below) + " before " + describe(function) +
                                  " is linked, so it stands for nothing: place the node reading the call after "
                                  "the function (a later row or page)");
}

SceneModel Reader::read() {
  readLines();
  placeNodes();
  assignFunctions();
  // Must come before the model is built: effect definitions are matched by their first parameter,
  // and inputs are resolved through the links of calls.
  for (RawNode& raw : raw_) {
    applyOwnParams(raw);
    if (isShaderType(raw.node.type) && !hasSourceLine(raw))
      throw SceneError(raw.node.line, "shader node needs a 'source'");
  }

  SceneModel model;
  // The model gets copies, because its methods are needed to resolve effects and inputs. raw_
  // stays the working copy and is written back at the end of each node's turn.
  for (const RawNode& raw : raw_) model.nodes.push_back(raw.node);
  std::map<std::string, int> effects;
  for (int index : model.effectDefinitionNodes()) {
    const SceneNode& n = model.nodes[index];
    // Tested before adding, so 256 definitions pass with indices 0 to 255 and the next one fails.
    if (effects.size() == kMaxEffectDefinitions) throw SceneError(n.line, "more than 256 effect definitions");
    // The index is the map's size before the insertion, so definitions are numbered from 0 in the
    // order of effectDefinitionNodes().
    if (!effects.emplace(n.params[0].text, static_cast<int>(effects.size())).second)
      throw SceneError(n.line, "effect definition " + quote(n.params[0].text) + " appears twice");
  }
  for (size_t i = 0; i < raw_.size(); ++i) {
    if (!isPostEffectType(raw_[i].node.type)) continue;
    auto it = effects.find(raw_[i].effectName);
    if (it == effects.end())
      throw SceneError(raw_[i].node.line, "no effect definition for operator " + quote(raw_[i].effectName));
    // Set in both copies: the raw node later replaces the model's node, and the model is used for
    // resolving before that.
    raw_[i].node.effect = model.nodes[i].effect = it->second;
  }

  std::vector<int> firstInputs = model.resolvedFirstInputs();
  for (size_t i = 0; i < raw_.size(); ++i) {
    RawNode& raw = raw_[i];
    if (isProgramBasedType(raw.node.type))
      if (const std::vector<std::string>* names = model.uniformNamesOf(static_cast<int>(i), firstInputs))
        applyUniformParams(raw, *names);
    // Both passes are done for this node, so a line that is still unused matches neither a
    // declared parameter nor a uniform.
    for (const ParamLine& pl : raw.lines) {
      if (pl.used) continue;
      const std::string& typed = pl.tokens[0].text;
      const std::string& typeName = nodeTypeById(raw.node.type)->name;
      std::vector<std::string> names;
      // Placeholders hold no value and applyValue refuses them, so they are not offered as names.
      for (const SceneParam& p : raw.node.params)
        if (p.kind != 't') names.push_back(p.name);
      std::string hint = nameHint(typed, names, typeName);
      // A material's names come from its program: say what that program lists.
      if (raw.node.type == kMaterial && hint.rfind(" (did you mean", 0) != 0) hint = materialHint(model, firstInputs[i]);
      throw SceneError(pl.line, "unknown parameter " + quote(typed) + " for " + typeName + hint);
    }
    // Brings the uniform parameters and their drivers into the model. The cycle check below needs
    // them, since a driver is part of what a node evaluates.
    model.nodes[i] = raw.node;
  }
  checkEvaluationCycles(model);
  checkEarlyCalls(model);
  return model;
}

}  // namespace

// Returns true with the model filled, or false with error set to 'file:line: message'. The model
// is assigned only after everything has passed, so on failure it keeps its old content. Only
// SceneError is caught; other exceptions, such as running out of memory, reach the caller.
bool readSceneText(const std::string& text, const std::string& fileName, const std::string& shaderDir,
                   SceneModel& model, std::string& error) {
  try {
    model = Reader(text, fileName, shaderDir).read();
    return true;
  } catch (const SceneError& e) {
    error = fileName + ":" + std::to_string(e.line) + ": " + e.message;
    return false;
  }
}
