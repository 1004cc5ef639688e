// sillow-tool texop: one texture operator run offscreen through ZPPEffect, written as PNG.

#include <png.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "InputFiles.h"
#include "OutputFile.h"
#include "SceneMessages.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "contentc/Suggestions.h"
#include "contentc/TextFile.h"
#include "gpu/Programs.h"
#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlContext.h"
#include "platform/GlEntryPoints.h"
#include "render/ProgramNodes.h"
#include "render/Shaders.h"
#include "scene/PackedScene.h"
#include "texgen/TextureOperators.h"
#include "texgen/ZPPEffect.h"

namespace {

// The command line as given and as parsed. The parser fills the inputs, size, directory and
// positional list; parseRequest then derives op, params and out from the list. operatorHelp reads
// the list directly, without a parsed request.
struct Request {
  int op = -1;
  std::vector<std::pair<std::string, std::string>> params;
  std::string inputs[4];
  int width = 256, height = 256;
  std::string shaderDir;
  std::string out;
  std::vector<std::string> positional;  // NAME, param=value ..., OUT.png
} gRequest;

void defineTexop(CLI::App& app) {
  for (int i = 0; i < 4; ++i)
    app.add_option("--input" + std::to_string(i), gRequest.inputs[i], "PNG image for the operator's input " +
                                                                          std::to_string(i))
        ->type_name("FILE");
  addSizeOption(app, &gRequest.width, &gRequest.height, "output size in pixels (default 256x256)");
  app.add_option("--shaders", gRequest.shaderDir, "read op_vertex.glsl and NAME.glsl from DIR instead of the built-in texts")
      ->type_name("DIR");
  app.add_option("NAME param=value... OUT.png", gRequest.positional,
                 "the operator, its parameters and the PNG file to write")
      ->type_name("");
}

// Both functions are declared ahead because the command takes their addresses, while runTexop
// refers to the command.
int runTexop();
std::string operatorHelp();

const ToolCommand texopCommand(
    "texop", "run one texture operator and write its output as PNG",
    "NAME [param=value ...] [--input0 FILE.png ...] [--size WxH] [--shaders DIR] OUT.png",
    "Runs the operator NAME once into an RGBA8 target and writes the result.\n"
    "Parameters not given are 0; inputs not given have no texture.\n"
    "param=value is an operator parameter: a number for f and i parameters,\n"
    "r,g,b,a for c parameters (missing components are 0).\n"
    "operators: CircleGen CircleWaver DirectionalBlur Invert LinearColor Mix Offset Overlay\n"
    "           PerlinNoise Supershape Threshold TransformColor\n"
    "`sillow-tool texop NAME --help` lists the parameters of operator NAME.\n",
    defineTexop, runTexop, operatorHelp);

const char* kindName(char kind) {
  switch (kind) {
    case 'f': return "float";
    case 'i': return "integer";
    case 'c': return "colour r,g,b,a";
    case 'v': return "vector x,y,z";
  }
  return "?";
}

// The parameters of the operator named first on the command line, for --help.
std::string operatorHelp() {
  // Without a name, or with an unknown one, nothing is added and the general help stands alone.
  if (gRequest.positional.empty()) return "";
  const int op = textureOperatorIndex(gRequest.positional[0]);
  if (op < 0) return "";
  const TextureOperatorInfo& info = textureOperators()[op];
  std::string text = std::string("\nparameters of ") + info.name + ":\n";
  if (info.parameters.empty()) text += "  (none)\n";
  for (const ParameterSpec& p : info.parameters)
    text += "  " + p.name + "  " + kindName(p.kind) + (*p.unit ? std::string(", ") + p.unit : "") + ": " + p.meaning + "\n";
  return text;
}

std::vector<std::string> operatorNames() {
  std::vector<std::string> names;
  for (const TextureOperatorInfo& info : textureOperators()) names.push_back(info.name);
  return names;
}

// Pixels are four bytes each with no padding between rows, which flipRows and the PNG and GL calls
// rely on.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows from the top
};

bool readPng(const std::string& path, Image* image, std::string* error) {
  *error = pngFileProblem(path);
  if (!error->empty()) return false;
  png_image png;
  // libpng's simplified interface expects a zeroed structure with its version set before the first
  // call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = "cannot read " + path + ": " + png.message;
    return false;
  }
  // Set between reading the header and decoding: libpng then converts the file's own format to
  // 8-bit RGBA, and PNG_IMAGE_SIZE below computes the buffer size from it.
  png.format = PNG_FORMAT_RGBA;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
    *error = "cannot decode " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // The row stride 0 tells libpng that the rows are tightly packed; they must already run from the
  // top.
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
    *error = "cannot write " + path + ": " + png.message;
    return false;
  }
  return true;
}

// Swaps rows between top-first (PNG) and bottom-first (GL) order.
void flipRows(Image* image) {
  size_t row = static_cast<size_t>(image->width) * 4;
  // Stops at half the height, since going further would swap the rows back. With 5 rows, 0 and 4
  // then 1 and 3 change places and row 2 stays.
  for (int y = 0; y < image->height / 2; ++y)
    std::swap_ranges(image->rgba.begin() + y * row, image->rgba.begin() + (y + 1) * row,
                     image->rgba.begin() + (image->height - 1 - y) * row);
}

// Up to four comma-separated numbers for a parameter of the given kind letter: each must
// fit a single-precision float and, for an integer parameter, an int. Returns "" or what
// is wrong.
std::string parseValues(const std::string& text, char kind, double values[4]) {
  std::stringstream in(text);
  std::string item;
  int n = 0;
  while (std::getline(in, item, ',')) {
    // Checked before the value is stored, so a fifth number cannot run past the array. An empty
    // item, as in "1,,2", is refused.
    if (n == 4 || item.empty()) return "is not a list of up to four numbers";
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(item.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5px" leaves `end` at the p. It also
    // accepts "inf" and "nan", which the second test refuses.
    if (*end != '\0' || !std::isfinite(v)) return "is not a number";
    if (std::fabs(v) > std::numeric_limits<float>::max()) return "does not fit a single-precision float";
    // The bounds lie just outside the int range, so 2147483647 passes and 2147483648 does not. A
    // fraction such as 2147483647.5 gets through here and fails the whole-number test below.
    if (kind == 'i' && !(v > -2147483649.0 && v < 2147483648.0)) return "does not fit an integer";
    if (kind == 'i' && v != std::floor(v)) return "is not a whole number";
    values[n++] = v;
  }
  // An empty text yields no items, so n is still 0.
  return n > 0 ? "" : "is not a number";
}

// The input of an operator: a texture uploaded from a PNG.
class ImageTexture : public ZNode {
 public:
  // Wraps a GL texture name as a node's output, so that the effect can take an uploaded image as
  // an ordinary input node.
  explicit ImageTexture(unsigned int texture) : ZNode(5, 43, "", kOutputTexture) { out.textureName = texture; }
};

// Takes the image by value, so the flip changes a copy and the caller's rows stay in top-first
// order.
unsigned int uploadImage(Image image) {
  flipRows(&image);
  GLuint name = 0;
  glGenTextures(1, &name);
  // glTexImage2D fills the texture that is bound, so the new name has to be bound first.
  bindTextureSampled(name, 0, kWrapRepeat, kFilterLinear);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  return name;
}

// Splits the positional arguments into operator, parameters and output; returns an empty
// string or the usage error.
std::string parseRequest(Request* r) {
  std::vector<std::string> positional;
  for (const std::string& a : r->positional) {
    // The equals sign alone decides what is a parameter, so parameters may stand anywhere among
    // the arguments. The first one splits: "a=b=c" is the name "a" with the value "b=c".
    if (size_t eq = a.find('='); eq != std::string::npos)
      r->params.emplace_back(a.substr(0, eq), a.substr(eq + 1));
    else
      positional.push_back(a);
  }
  // The operator name and the output file must remain, in that order.
  if (positional.size() != 2) return "expected an operator name and an output file";
  r->op = textureOperatorIndex(positional[0]);
  if (r->op < 0) return "unknown operator '" + positional[0] + "'" + didYouMean(positional[0], operatorNames());
  r->out = positional[1];
  const TextureOperatorInfo& info = textureOperators()[r->op];
  for (const auto& [name, value] : r->params) {
    std::vector<std::string> known;
    for (const ParameterSpec& p : info.parameters) known.push_back(p.name);
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      std::string names;
      for (const std::string& p : known) names += (names.empty() ? "" : " ") + p;
      return std::string(info.name) + " has no parameter '" + name + "'" + didYouMean(name, known) +
             " (its parameters: " + (names.empty() ? "none" : names) + ")";
    }
    // These values are thrown away: the parse only checks the text here, and setParameter parses
    // it again once the program exists.
    double v[4];
    // The first letter of a parameter's name is its kind. The name is one of the known ones by
    // now, so an argument such as "=3" has already been refused.
    std::string problem = parseValues(value, name[0], v);
    // parseValues allows up to four numbers for any kind, so lists for parameters other than
    // colours are refused here.
    if (problem.empty() && name[0] != 'c' && value.find(',') != std::string::npos) problem = "is not one number";
    if (!problem.empty()) return "value '" + value + "' for " + name + " " + problem;
  }
  return "";
}

// Sets the operator parameter that feeds the uniform `name`; false when the program has no such uniform.
bool setParameter(ZPPEffect* effect, const std::string& name, const std::string& value) {
  // The uniform at index i feeds from effect->params[i], so rebuildParameters must have run for
  // this record before.
  for (int i = 0; i < effect->record->uniformCount; ++i) {
    if (name != effect->record->customUniforms[i].name) continue;
    // Components that are not given stay 0: "1,0.5" sets the vector to 1, 0.5, 0, 0.
    double v[4] = {0, 0, 0, 0};
    // The result can be ignored because parseRequest has refused the values that do not parse.
    parseValues(value, name[0], v);
    ZParam* p = effect->params[i];
    p->floatValue = static_cast<float>(v[0]);
    if (name[0] == 'i') p->intValue = static_cast<int>(v[0]);  // in range: parseRequest checked it
    for (int k = 0; k < 4; ++k) p->vectorValue[k] = static_cast<float>(v[k]);
    return true;
  }
  return false;
}

int runTexop() {
  Request& r = gRequest;
  std::string problem = parseRequest(&r);
  if (!problem.empty()) return usageError(texopCommand, problem);
  const TextureOperatorInfo& info = textureOperators()[r.op];

  std::string vertexText, fragmentText;
  if (!r.shaderDir.empty()) {
    for (auto [file, text] : {std::pair{std::string("op_vertex"), &vertexText}, {std::string(info.name), &fragmentText}})
      if (!readTextFile(r.shaderDir + "/" + file + ".glsl", text))
        return failure("cannot read " + r.shaderDir + "/" + file + ".glsl");
  } else {
    // Text 0 is the shared vertex shader and operator n has text n + 1. Operator 3 reads text 4,
    // so there must be at least 5 texts.
    if (kBuiltinScene.shaderSourceCount <= r.op + 1)
      return failure("the built-in content has no operator shader texts; use --shaders DIR");
    vertexText = kBuiltinScene.shaderSources[0];
    fragmentText = kBuiltinScene.shaderSources[r.op + 1];
  }

  Image inputs[4];
  // Files are read before any GL work, so an unreadable image ends the run early.
  for (int i = 0; i < 4; ++i) {
    std::string error;
    if (!r.inputs[i].empty() && !readPng(r.inputs[i], &inputs[i], &error)) return failure(error);
  }

  OutputFile out(r.out);
  if (!out.error().empty()) return failure(out.error());
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  // The context's own size does not matter for the result: the operator draws into a render target
  // of the requested size.
  if (!platform::createOffscreenContext(64, 64, &error)) return failure("no offscreen GL context: " + error);
  // The entry points can be loaded only with a context in place, and the GL work below needs them.
  loadGlEntryPoints();
  if (std::string missing = missingGlEntryPoint(); !missing.empty())
    return failure("the GL driver lacks " + missing);
  gRenderContext = new ZRenderContext();
  resetRenderState();
  // The view takes the output size, not the 64x64 of the context.
  gRenderContext->viewRight = r.width;
  gRenderContext->viewTop = r.height;

  ZShader vertex(31), fragment(32);
  // The shaders point into the two strings, which must stay unchanged while the sources are in
  // use.
  vertex.source = vertexText.c_str();
  fragment.source = fragmentText.c_str();
  // Errors at the lines of the files they are in.
  const std::string dir = r.shaderDir.empty() ? "built-in " : r.shaderDir + "/";
  // Kept in the same order as `texts` below, since mapShaderLog uses a text's index there to find
  // its origin.
  const std::vector<ShaderOrigin> origins = {{dir + "op_vertex.glsl", 1}, {dir + info.name + ".glsl", 1}};
  const std::vector<const char*> texts = {vertex.source, fragment.source};
  // Compiled one at a time, so mapShaderLog gets a single text whose lines count from 1. `shader
  // == &fragment` gives 0 or 1, the index of the shader's origin.
  for (ZShader* shader : {&vertex, &fragment}) {
    std::string log;
    compileShader(shader, &log);
    if (shader->error)
      return failure(std::string(info.name) + ": " + origins[shader == &fragment].file + " does not compile:\n" +
                     mapShaderLog(log, {shader->source}, texts, origins));
  }
  ZCreatePPEffect definition;
  std::string log;
  linkProgram(definition.record, vertex.shader, fragment.shader, &log);
  while (!log.empty() && log.back() == '\n') log.pop_back();
  if (definition.record.error)
    return failure(std::string(info.name) + ": " + origins[0].file + " and " + origins[1].file +
                   " do not link together:\n" + log);

  ZPPEffect effect(181);
  // The effect borrows the record, so `definition` has to outlive its use.
  effect.record = &definition.record;
  // Creates the parameters from the linked program's uniforms, so it comes after the link and
  // before the values are set.
  rebuildParameters(&effect, definition.record, 0);
  // A known parameter can still be missing from the program, as GLSL compilers drop uniforms that
  // nothing reads. That ends the run, so a given value is not silently ignored.
  for (const auto& [name, value] : r.params)
    if (!setParameter(&effect, name, value))
      return failure(std::string(info.name) + ": parameter " + name + " is not an active uniform of its program");

  // Owns the input nodes; the effect gets plain pointers to them, so they must live through
  // evaluate().
  std::unique_ptr<ZNode> inputNodes[4];
  for (int i = 0; i < 4; ++i) {
    if (inputs[i].rgba.empty()) continue;
    inputNodes[i] = std::make_unique<ImageTexture>(uploadImage(inputs[i]));
    // Ends up as the highest given index plus one. With --input2 alone the count is 3, and the
    // loop below fills slots 0 and 1 with nodes that have no texture.
    effect.inputCount = i + 1;
  }
  for (int i = 0; i < effect.inputCount; ++i) {
    if (!inputNodes[i]) inputNodes[i] = std::make_unique<ZNode>(5, 43, "");  // an input with no texture
    effect.inputs[i] = inputNodes[i].get();
  }

  // The key is made from the same five values as the target, so a change to one needs the same
  // change to the other.
  pushRenderTarget(r.width, r.height, 3, 0, 1, renderTargetKey(r.width, r.height, 3, 0, 1));
  effect.evaluate();
  popRenderTarget();

  Image result;
  result.width = r.width;
  result.height = r.height;
  result.rgba.resize(static_cast<size_t>(r.width) * r.height * 4);
  // glGetTexImage reads the bound texture, so the effect's output is bound first. `result` must
  // already have four bytes for each pixel.
  bindTexture(effect.out.textureName, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, result.rgba.data());
  // GL returns the bottom row first, while writePng expects the top row first.
  flipRows(&result);
  // The pixels are in memory by now, and no GL call may follow.
  platform::destroyOffscreenContext();
  if (!writePng(out.path(), result, &error)) return failure(out.named(error));
  return out.commit(&error) ? 0 : failure(error);
}

}  // namespace
