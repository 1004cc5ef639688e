/*
 * Describes the scene's node types: their ids, names, parameters, value ranges and explanatory
 * texts. Static rows hold the facts in compact form; build() joins the rows that share a type id
 * into one SceneNodeType, and Table collects the results with an index by id and one by name. The
 * table is made once, at the first lookup, and is only read afterwards, so the pointers and
 * references handed out stay valid until the program's static objects are destroyed.
 */
#include "factories/SceneNodeTable.h"

#include <map>
#include <sstream>

#include "mesh/MeshParameters.h"

namespace {

// One row per node type. The letters in kinds and the words in names run in parallel: for Text,
// "seifief" goes with "text face unused extrusion weight italic spacing", so text is kind s, face
// is e and spacing is the last f. Adding, removing or moving a parameter means changing both
// strings together, or the names after that point shift to the wrong kinds.
struct Entry {
  // The key that ties this row to the rows of kRanges, kTypeNotes and kParamNotes, and the same
  // number that createNode() switches on. A new type therefore needs a row here and a case in the
  // factory; an id present only here can be described but not built.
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
  // Type id as in kEntries. It is needed beside the parameter name because names repeat between
  // types: width belongs to both 41 and 42, and rings to both 131 and 137.
  int id;
  // Must match a word of the type's names string exactly, including case. A row that matches
  // nothing is skipped without any message, so renaming a parameter in kEntries means renaming it
  // here and in kParamNotes too.
  const char* param;
  // Both ends count as usable values: blend runs from 0 to 3 because its note lists the four modes
  // 0, 1, 2 and 3. The bounds are doubles so that one row type can serve integer and
  // floating-point parameters alike.
  double low;
  double high;
};

// Where a mesh has a limit of its own, the row takes the constant from the mesh header instead of
// a copied number, so the documented range follows when the limit changes. The ranges of 41 and 43
// belong together: colorCount allows up to 4 attachments, and texture goes from 0 to 4 because 0
// selects the depth texture and 1 to 4 the colour ones.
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
// What a node does, and what its parameters mean (with the unit and what 0 gives), for the
// author's reference. Lengths are scene units; angles degrees.
struct TypeNote {
  // Type id as in kEntries; one row per id is enough, since a second one would replace the text of
  // the first.
  int id;
  const char* meaning;
};

// Not each type has a row: If, ScaleX and the generated effect types from 182 up, for example,
// have none and keep the meaning that build() started them with. Row order has no effect on the
// result, because build() searches by id.
const TypeNote kTypeNotes[] = {
    {0, "Stands for its first input: a wire across rows."},
    {1, "Names its first input (`name NAME`); calls, drivers and shader includes refer to it by that name."},
    {2, "Stands for the first input of its function, once the loader has linked that function (a later row or page)."},
    {3, "Evaluates its input once, at precalculation (textures computed once)."},
    {4, "Evaluates its input once per frame, however often it is read."},
    {10, "Moves the nodes above it by (x, y, z)."},
    {11, "Moves the nodes above it along x."},
    {12, "Moves the nodes above it along y."},
    {13, "Moves the nodes above it along z."},
    {14, "Turns the nodes above it: about z first, then y, then x (as the Cube turns)."},
    {15, "Turns the nodes above it about x."},
    {16, "Turns the nodes above it about y."},
    {17, "Turns the nodes above it about z."},
    {18, "Scales the nodes above it by s on every axis."},
    {19, "Scales the nodes above it by x, y and z."},
    {31, "A vertex shader: its source, then the texts of the libraries its includes name."},
    {32, "A fragment shader: its source, then the texts of the libraries its includes name."},
    {33, "A shader text that vertex and fragment shaders include through a function link."},
    {34, "Links the vertex shader above it (first input) with the fragment shader (second); "
         "`uniforms NAME...` lists the uniforms its materials give values."},
    {35, "Makes the program above it current with its uniform values; the meshes below it draw with it."},
    {40, "Sets a perspective for the nodes above it, looking down -z from the origin, after clearing to "
         "black (a background is something drawn: the show draws a full-screen sky first)."},
    {41, "Draws the nodes above it into a render target and outputs its textures."},
    {42, "Draws the nodes above it into a texture target and outputs its texture."},
    {43, "Outputs one texture of the target above it."},
    {50, "Sets the view from eye towards target for the nodes above it (under a Camera)."},
    {76, "A constant vector."},
    {81, "A constant colour."},
    {90, "A constant number."},
    {91, "The show time in seconds."},
    {130, "A cube two units across, centred at (x, y, z) and turned by rx, ry, rz: its corners turn about z "
          "first, then y, then x (so it spins about its own y axis, tilted by rx, when ry changes); drawn with "
          "the material above it. Each face sends its flat normal and its colour as gl_Color: +x red, -x green, "
          "+y blue, -y cyan, +z magenta, -z yellow."},
    {131, "A superellipsoid of radii sx, sy, sz: exponents e1 (latitude) and e2 (longitude) of 1 give an "
          "ellipsoid, towards 0 a box, 2 a diamond; drawn with the material above it."},
    {132, "A unit sphere made by subdividing an icosahedron `level` times; drawn with the material above it."},
    {135, "A flat grid in the x-y plane from -1 to 1, `columns` by `rows` cells; drawn with the material above it."},
    {136, "A line of outline text; drawn with the material above it."},
    {137, "A supershape: the superformula in latitude and longitude; drawn with the material above it."},
    {138, "Draws the nodes above it `copies` times, each copy moved, scaled and turned at random within "
          "the spreads (from `seed`), with colour alpha k / copies for copy k."},
    {170, "The seconds since the latest note event of a song channel."},
    {180, "A texture operator's definition: its fragment shader above it and the operator's name."},
    {181, "Runs the texture operator named by `effect` over its input textures."},
};

// The text for one parameter of one type, found by the pair of id and param just as a Range is.
struct ParamNote {
  int id;
  const char* param;
  // Empty where the value has no unit to name, as for an exponent, a mode number or a seed.
  const char* unit;
  const char* meaning;
};

// The rows need not follow the order of kEntries, since both keys are compared. A note that says
// "as include1" or "as offsetX" leans on another row of the same type, and those of 42 lean on
// type 41, so rewording the row referred to changes what they mean. To work through the size
// codes: 63 gives 2^(63 - 64), half the surrounding target; 137 gives 2^(137 - 128) = 2^9 = 512
// pixels; 191 gives 2^(191 - 192), half the screen.
const ParamNote kParamNotes[] = {
    {10, "x", "units", "move along x; 0 none"}, {10, "y", "units", "move along y; 0 none"},
    {10, "z", "units", "move along z; 0 none"},
    {11, "x", "units", "move; 0 none"}, {12, "y", "units", "move; 0 none"}, {13, "z", "units", "move; 0 none"},
    {14, "x", "degrees", "turn about x, applied last; 0 none"}, {14, "y", "degrees", "turn about y, after z; 0 none"},
    {14, "z", "degrees", "turn about z, applied first; 0 none"},
    {15, "angle", "degrees", "0 none"}, {16, "angle", "degrees", "0 none"}, {17, "angle", "degrees", "0 none"},
    {20, "x", "factor", "0 flattens: give 1 for no change"}, {21, "y", "factor", "0 flattens: give 1 for no change"},
    {22, "z", "factor", "0 flattens: give 1 for no change"},
    {1, "placeholder", "", "nothing to write: the function's name is `name NAME` on the node line"},
    {2, "function", "", "the Function whose first input this stands for"},
    {31, "source", "", "the GLSL text"}, {32, "source", "", "the GLSL text"}, {33, "source", "", "the GLSL text"},
    {31, "include1", "", "a Function over a ShaderLibrary: its text is compiled with this one; none for nothing"},
    {32, "include1", "", "a Function over a ShaderLibrary: its text is compiled with this one; none for nothing"},
    {31, "include2", "", "as include1"}, {31, "include3", "", "as include1"}, {31, "include4", "", "as include1"},
    {31, "include5", "", "as include1"}, {32, "include2", "", "as include1"}, {32, "include3", "", "as include1"},
    {32, "include4", "", "as include1"}, {32, "include5", "", "as include1"},
    {90, "value", "", "the output"},
    {97, "c", "", "the exponent: the input to the power c"},
    {104, "c", "", "added to the input"}, {105, "c", "", "taken from the input"},
    {106, "c", "factor", "0 gives 0"}, {107, "c", "", "divisor; 0 divides by zero"},
    {108, "c", "", "the input's remainder after dividing by c"},
    {111, "c", "", "the output is the smaller of the input and c"}, {112, "c", "", "the output is the larger of the input and c"},
    {117, "c", "", "1 while the input is at least c, else 0"}, {118, "c", "", "1 while the input is at most c, else 0"},
    {115, "seed", "", "which noise: each seed (0 too) gives another"},
    {115, "frequency", "per unit", "noise cycles per unit of the input (per second of a Time); 0 a constant"},
    {116, "seed", "", "which noise: each seed (0 too) gives another"},
    {116, "frequency", "per unit", "cycles of the first octave per unit of the input; 0 a constant"},
    {133, "fov", "degrees", "the vertical view the quad fills at its distance (as the Camera's fov); 0 no height"},
    {133, "aspect", "", "width over height; 0 no width"},
    {133, "distance", "units", "how far in front of the eye the quad lies; 0 a quad of no size"},
    {136, "unused", "", "not read"},
    {136, "weight", "", "font weight as in CSS, 100 to 1000 (700 bold); 0 regular (400)"},
    {136, "italic", "", "0 upright, any other value italic"},
    {180, "operator", "", "the operator's name, which PPEffect nodes give as `effect NAME`"},
    {18, "s", "factor", "0 flattens everything to a point: give 1 for no change"},
    {19, "x", "factor", "0 flattens: give 1 for no change"}, {19, "y", "factor", "0 flattens: give 1 for no change"},
    {19, "z", "factor", "0 flattens: give 1 for no change"},
    {35, "blend", "", "0 alpha, 1 opaque, 2 additive, 3 subtractive"},
    {35, "depth", "", "0 test and write, 1 no test, 2 test without writing"},
    {35, "cull", "", "0 back faces, 1 front faces, 2 none"},
    {40, "fov", "degrees", "vertical field of view; 0 sees nothing"},
    {40, "near", "units", "nearest distance drawn; 0 leaves no depth precision: give 0.1 or more"},
    {40, "far", "units", "farthest distance drawn; must exceed near"},
    {40, "clear", "", "0 colour and depth, 1 colour, 2 depth, 3 nothing"},
    {43, "texture", "", "0 depth, 1 to 4 a colour attachment"},
    {50, "eye", "units", "where the view is from (world space)"},
    {50, "target", "units", "the point looked at"},
    {50, "up", "", "which way is up; 0 0 0 gives no view: give 0 1 0"},
    {130, "x", "units", "centre"}, {130, "y", "units", "centre"}, {130, "z", "units", "centre"},
    {130, "rx", "degrees", "turn about x, applied last"}, {130, "ry", "degrees", "turn about y, after rz"},
    {130, "rz", "degrees", "turn about z, applied first"},
    {131, "sx", "units", "radius along x; 0 flattens"}, {131, "sy", "units", "radius along y; 0 flattens"},
    {131, "sz", "units", "radius along z; 0 flattens"},
    {131, "e1", "", "latitude exponent: 1 round, small boxy"}, {131, "e2", "", "longitude exponent: 1 round, small boxy"},
    {131, "rings", "steps", "latitude steps; 0 draws nothing"}, {131, "segments", "steps", "longitude steps; 0 draws nothing"},
    {132, "level", "", "subdivisions; 0 is the icosahedron itself"},
    {135, "columns", "cells", "0 draws nothing"}, {135, "rows", "cells", "0 draws nothing"},
    {137, "rings", "steps", "0 draws nothing"}, {137, "segments", "steps", "0 draws nothing"},
    {138, "copies", "", "0 draws nothing"},
    {138, "offsetX", "units", "spread of the copies' positions; 0 all in one place"},
    {138, "offsetY", "units", "as offsetX"}, {138, "offsetZ", "units", "as offsetX"},
    {138, "rotateX", "degrees", "spread of the copies' turns; 0 none"}, {138, "rotateY", "degrees", "as rotateX"},
    {138, "rotateZ", "degrees", "as rotateX"},
    {41, "width", "size code", "below 96 the surrounding target's size times 2^(c - 64) (64: the same); 96 to 159 2^(c - 128) pixels; from 160 the screen's size times 2^(c - 192)"},
    {41, "height", "size code", "as width"},
    {41, "depthFormat", "", "0 to 2 a depth format, 3 no depth"},
    {41, "colorFormat", "", "0 to 2 a colour format, 3 no colour"},
    {41, "colorCount", "", "colour attachments, 1 to 4"},
    {42, "width", "size code", "as RenderTarget's width"},
    {42, "height", "size code", "as RenderTarget's width"},
    {42, "colorFormat", "", "0 to 2 a colour format, 3 none"},
    {76, "value", "", "x y z"},
    {81, "value", "", "r g b a, 0 to 1"},
    {114, "lo", "", "lower bound"}, {114, "hi", "", "upper bound"},
    {116, "octaves", "", "layers of noise added; 0 gives nothing"},
    {116, "lacunarity", "factor", "frequency step from one octave to the next (2 is usual)"},
    {116, "gain", "factor", "level step from one octave to the next (0.5 is usual)"},
    {121, "lo", "", "lower bound"}, {121, "hi", "", "upper bound"},
    {136, "text", "", "Windows-1252 text, shorter than 256 bytes"},
    {136, "face", "", "index into the font face table"},
    {136, "extrusion", "units", "depth of the letters; 0 flat"},
    {136, "spacing", "em", "added to each letter's advance"},
    {137, "latM", "", "symmetry count along latitude"}, {137, "lonM", "", "symmetry count along longitude"},
    {137, "latMFraction", "", "added to latM, for symmetries between whole numbers"},
    {137, "lonMFraction", "", "added to lonM"},
    {137, "latN1", "", "superformula n1, the outer exponent; 0 divides by zero: give 1"},
    {137, "latN2", "", "superformula n2, on the cosine term; 1 with n1 and n3 1 gives a round profile"},
    {137, "latN3", "", "superformula n3, on the sine term"},
    {137, "lonN1", "", "superformula n1 of the longitude profile; give 1"}, {137, "lonN2", "", "superformula n2"},
    {137, "lonN3", "", "superformula n3"},
    {137, "latA", "", "superformula a; 0 draws nothing useful: give 1"}, {137, "latB", "", "superformula b; give 1"},
    {137, "lonA", "", "superformula a; give 1"}, {137, "lonB", "", "superformula b; give 1"},
    {138, "seed", "", "start of the copies' random sequence"},
    {138, "scaleX", "factor", "spread of the copies' scale"}, {138, "scaleY", "factor", "as scaleX"},
    {138, "scaleZ", "factor", "as scaleX"},
    {170, "channel", "", "the song channel, from 0"},
    {170, "filter", "", "0 note starts, 1 note ends, 2 both"},
    {171, "position", "", "order position, from 0"}, {171, "row", "", "row of that position"},
    {172, "position", "", "order position, from 0"}, {172, "row", "", "row of that position"},
    {173, "position", "", "order position, from 0"}, {173, "row", "", "row of that position"},
};
// clang-format on

SceneNodeType build(int id, const std::string& name, const char* kinds, const char* names) {
  // Starts with an empty parameter list, which is also the final state for types whose kinds
  // string is empty, such as Pass or Add.
  SceneNodeType type{id, name, {}};
  // Splits the names at white space, so a parameter name cannot contain a space. The stream keeps
  // its position between turns of the loop below, which is what pairs the next name with the next
  // letter.
  std::istringstream words(names);
  for (const char* k = kinds; *k; ++k) {
    // The star belongs to the letter before it, which has already looked ahead for it. Skipping it
    // here, before a name is read, keeps letters and names in step.
    if (*k == '*') continue;
    // The index is the number of parameters stored so far, not the position in the string. In
    // Spawn's "i*i*f*..." the first f stands at string position 4 but becomes parameter 2,
    // offsetX.
    ParameterSpec p{static_cast<int>(type.params.size()), "", *k};
    // If there are fewer names than letters, the read fails and the name stays empty, so no range
    // or note row can match it. Surplus names are never read.
    words >> p.name;
    // Looking one character ahead is within bounds even at the last letter, because k[1] is then
    // the terminating zero and the parameter counts as not linkable. "f*f*f*e" thus makes the
    // Camera's fov, near and far linkable, but not clear.
    p.linkable = k[1] == '*';
    for (const Range& r : kRanges) {
      // p.name is a std::string, so this compares the characters and not the pointers. The name
      // must have been read before this loop runs.
      if (r.id != id || p.name != r.param) continue;
      // Reached only on a match; a parameter without a row keeps the low and high that
      // ParameterSpec starts with. The loop does not stop at a match, so with duplicate rows the
      // last one would win.
      p.low = r.low;
      p.high = r.high;
    }
    // Same search as for the ranges, but independent of it: a parameter may have a note and no
    // range, such as Rotate's x, or a range and a note, such as Material's blend.
    for (const ParamNote& n : kParamNotes) {
      if (n.id != id || p.name != n.param) continue;
      p.unit = n.unit;
      p.meaning = n.meaning;
    }
    // Stored last, because push_back copies p: anything set on p after this would be lost. It also
    // raises the size that gives the next parameter its index.
    type.params.push_back(p);
  }
  // Done once per type and outside the parameter loop, so that types without parameters, such as
  // Time, get their text as well.
  for (const TypeNote& n : kTypeNotes)
    if (n.id == id) type.meaning = n.meaning;
  return type;
}

// Holds the finished types and their two indexes. The constructor fills them in order: first the
// rows of kEntries, then the generated effect types, and the indexes last.
struct Table {
  std::vector<SceneNodeType> types;
  // The maps store positions in types and not pointers, so they stay right even if the vector
  // moves its elements while it grows.
  std::map<int, size_t> byId;
  // Names must be unique across the whole table. With two equal names the later type would take
  // the entry, and the earlier one could be found only by its id.
  std::map<std::string, size_t> byName;

  Table() {
    // Goes through kEntries in its written order, which is by rising id; the generated ids that
    // follow start at 182, so types as a whole is sorted by id.
    for (const Entry& e : kEntries) types.push_back(build(e.id, e.name, e.kinds, e.names));
    // Operator types past 181 take no uniforms of their own; they are named by their id.
    for (int id = 182; id <= 255; ++id) types.push_back(build(id, "PPEffect" + std::to_string(id), "", ""));
    // Runs after both sources have been added, so the generated types can be looked up just like
    // the written ones: 182 is found by its id and as "PPEffect182".
    for (size_t i = 0; i < types.size(); ++i) {
      // Position and id differ as soon as the ids have a gap: If has id 5 and position 5, but the
      // next row, Translate, has id 10 and position 6. Code that has an id must therefore go
      // through this map and not index types directly.
      byId[types[i].id] = i;
      byName[types[i].name] = i;
    }
  }
};

// The local static is built by the first call and shared by later ones. C++ guarantees that this
// happens once even if several threads call at the same time, and as the table is const
// afterwards, the lookups need no lock.
const Table& table() {
  static const Table t;
  return t;
}

}  // namespace

// Gives null for an id without a type, such as 6 or 134, so callers must check before using the
// result. The table keeps ownership of what is returned; it must not be deleted.
const SceneNodeType* nodeTypeById(int id) {
  // Uses find() because operator[] would insert missing ids and does not compile on a const map.
  auto it = table().byId.find(id);
  return it == table().byId.end() ? nullptr : &table().types[it->second];
}

// The match is exact and case-sensitive, and null means an unknown name. Type 181 answers to
// "PPEffect" alone, without its number, while its neighbours need theirs: "PPEffect200" gives type
// 200, but "PPEffect181" gives null.
const SceneNodeType* nodeTypeByName(const std::string& name) {
  auto it = table().byName.find(name);
  return it == table().byName.end() ? nullptr : &table().types[it->second];
}

// For walking through the types in order of id, written and generated ones together. The reference
// is to the shared table itself and not to a copy, so its elements are the same objects that the
// two lookups point to.
const std::vector<SceneNodeType>& sceneNodeTypes() { return table().types; }
