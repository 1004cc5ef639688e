#include "factories/SceneNodeTable.h"

#include <map>
#include <sstream>

#include "mesh/MeshParameters.h"

namespace {

struct Entry {
  int id;
  const char* name;
  const char* kinds;  // one letter per parameter, '*' after a linkable one
  const char* names;  // parameter names, separated by spaces
};

// clang-format off
const Entry kEntries[] = {
    {0, "Pass", "", ""},
    {1, "Function", "t", "placeholder"},
    {2, "Call", "L", "function"},
    {3, "CacheOnce", "", ""},
    {4, "CachePerFrame", "", ""},
    {5, "If", "", ""},
    {10, "Translate", "f*f*f*", "x y z"},
    {11, "TranslateX", "f*", "x"},
    {12, "TranslateY", "f*", "y"},
    {13, "TranslateZ", "f*", "z"},
    {14, "Rotate", "f*f*f*", "x y z"},
    {15, "RotateX", "f*", "angle"},
    {16, "RotateY", "f*", "angle"},
    {17, "RotateZ", "f*", "angle"},
    {18, "Scale", "f*", "s"},
    {19, "ScaleXYZ", "f*f*f*", "x y z"},
    {20, "ScaleX", "f*", "x"},
    {21, "ScaleY", "f*", "y"},
    {22, "ScaleZ", "f*", "z"},
    {31, "VertexShader", "xLLLLL", "source include1 include2 include3 include4 include5"},
    {32, "FragmentShader", "xLLLLL", "source include1 include2 include3 include4 include5"},
    {33, "ShaderLibrary", "x", "source"},
    {34, "Program", "", ""},
    {35, "Material", "eee", "blend depth cull"},
    {40, "Camera", "f*f*f*e", "fov near far clear"},
    {41, "RenderTarget", "eeeee", "width height depthFormat colorFormat colorCount"},
    {42, "TextureTarget", "eee", "width height colorFormat"},
    {43, "GetTexture", "e", "texture"},
    {50, "LookAt", "v*v*v*", "eye target up"},
    {75, "VectorTuple", "", ""},
    {76, "Vector", "v", "value"},
    {77, "VectorSum", "", ""},
    {80, "ColorTuple", "", ""},
    {81, "Color", "c", "value"},
    {82, "ColorSum", "", ""},
    {90, "Constant", "f", "value"},
    {91, "Time", "", ""},
    {92, "Sin", "", ""},
    {93, "Cos", "", ""},
    {94, "Exp", "", ""},
    {95, "Log", "", ""},
    {96, "Pow", "", ""},
    {97, "PowC", "f", "c"},
    {98, "Negate", "", ""},
    {99, "Add", "", ""},
    {100, "Subtract", "", ""},
    {101, "Multiply", "", ""},
    {102, "Divide", "", ""},
    {103, "Mod", "", ""},
    {104, "AddC", "f", "c"},
    {105, "SubtractC", "f", "c"},
    {106, "MultiplyC", "f", "c"},
    {107, "DivideC", "f", "c"},
    {108, "ModC", "f", "c"},
    {109, "Min", "", ""},
    {110, "Max", "", ""},
    {111, "MinC", "f", "c"},
    {112, "MaxC", "f", "c"},
    {113, "Clamp", "", ""},
    {114, "ClampC", "ff", "lo hi"},
    {115, "Noise", "if", "seed frequency"},
    {116, "FractalNoise", "ififf", "seed frequency octaves lacunarity gain"},
    {117, "AtLeastC", "f", "c"},
    {118, "AtMostC", "f", "c"},
    {119, "Abs", "", ""},
    {120, "SmoothStep", "", ""},
    {121, "InRangeC", "ff", "lo hi"},
    {130, "Cube", "f*f*f*f*f*f*", "x y z rx ry rz"},
    {131, "SuperEllipsoid", "fffffii", "sx sy sz e1 e2 rings segments"},
    {132, "SubDivSphere", "i", "level"},
    {133, "FullscreenQuad", "f*f*f*", "fov aspect distance"},
    {135, "Plane", "ii", "columns rows"},
    {136, "Text", "seifief", "text face unused extrusion weight italic spacing"},
    {137, "Supershape", "fffffiffffffifii",
     "latN1 latN2 latN3 latA latB latM latMFraction lonN1 lonN2 lonN3 lonA lonB lonM lonMFraction rings segments"},
    {138, "Spawn", "i*i*f*f*f*f*f*f*f*f*f*",
     "seed copies offsetX offsetY offsetZ scaleX scaleY scaleZ rotateX rotateY rotateZ"},
    {170, "SyncEvent", "ie", "channel filter"},
    {171, "SyncReached", "ii", "position row"},
    {172, "SyncTarget", "ii", "position row"},
    {173, "SyncSince", "ii", "position row"},
    {180, "EffectDefinition", "s", "operator"},
    {181, "PPEffect", "", ""},
};

// The values a node documents or is built for; parameters not listed take any number.
struct Range {
  int id;
  const char* param;
  double low;
  double high;
};

const Range kRanges[] = {
    {35, "blend", 0, 3}, {35, "depth", 0, 2}, {35, "cull", 0, 2},
    {40, "clear", 0, 3},
    {41, "width", 0, 255}, {41, "height", 0, 255}, {41, "depthFormat", 0, 3}, {41, "colorFormat", 0, 3},
    {41, "colorCount", 1, 4},
    {42, "width", 0, 255}, {42, "height", 0, 255}, {42, "colorFormat", 0, 3},
    {43, "texture", 0, 4},
    {131, "rings", 0, kMaxGridSteps}, {131, "segments", 0, kMaxGridSteps},
    {132, "level", 0, SphereParameters::kMaxLevel},
    {135, "columns", 0, PlaneParameters::kMaxDivisions}, {135, "rows", 0, PlaneParameters::kMaxDivisions},
    {136, "face", 0, 15},
    {137, "rings", 0, kMaxGridSteps}, {137, "segments", 0, kMaxGridSteps},
    {138, "copies", 0, SpawnParameters::kMaxCopies},
    {170, "filter", 0, 2},
};
// clang-format on

SceneNodeType build(int id, const std::string& name, const char* kinds, const char* names) {
  SceneNodeType type{id, name, {}};
  std::istringstream words(names);
  for (const char* k = kinds; *k; ++k) {
    if (*k == '*') continue;
    ParameterSpec p{static_cast<int>(type.params.size()), "", *k};
    words >> p.name;
    p.linkable = k[1] == '*';
    for (const Range& r : kRanges) {
      if (r.id != id || p.name != r.param) continue;
      p.low = r.low;
      p.high = r.high;
    }
    type.params.push_back(p);
  }
  return type;
}

struct Table {
  std::vector<SceneNodeType> types;
  std::map<int, size_t> byId;
  std::map<std::string, size_t> byName;

  Table() {
    for (const Entry& e : kEntries) types.push_back(build(e.id, e.name, e.kinds, e.names));
    // Operator types past 181 take no uniforms of their own; they are named by their id.
    for (int id = 182; id <= 255; ++id) types.push_back(build(id, "PPEffect" + std::to_string(id), "", ""));
    for (size_t i = 0; i < types.size(); ++i) {
      byId[types[i].id] = i;
      byName[types[i].name] = i;
    }
  }
};

const Table& table() {
  static const Table t;
  return t;
}

}  // namespace

const SceneNodeType* nodeTypeById(int id) {
  auto it = table().byId.find(id);
  return it == table().byId.end() ? nullptr : &table().types[it->second];
}

const SceneNodeType* nodeTypeByName(const std::string& name) {
  auto it = table().byName.find(name);
  return it == table().byName.end() ? nullptr : &table().types[it->second];
}

const std::vector<SceneNodeType>& sceneNodeTypes() { return table().types; }
