/*
 * Builds the live scene graph from a PackedScene, whose values lie in separate arrays by kind
 * without any index. The loader creates pages and nodes, links functions and grid cells, compiles
 * shaders and links programs, fits parameter lists to the programs' uniforms and only then reads
 * the values. Each array is read once, front to back, by a cursor, so every step must take exactly
 * the entries that were stored for it; one entry too many or too few shifts the values of all
 * later nodes. The order of the steps and of the scene walk is therefore part of the data format.
 */
#include "factories/SceneLoader.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "factories/SceneNodeFactory.h"
#include "gpu/ProgramRecord.h"
#include "gpu/Programs.h"
#include "render/LoadMessages.h"
#include "render/ProgramNodes.h"
#include "render/ShaderBackend.h"
#include "render/Shaders.h"
#include "render/ZMaterial.h"
#include "scene/NodeTypes.h"
#include "scene/PackedScene.h"
#include "texgen/ZPPEffect.h"

namespace {

void printSceneMessage(const char* text) { std::fprintf(stderr, "%s\n", text); }

const char kMissingUniform[] = "A parameter was missing from the shader program.";

// Reads one packed array front to back; past its count it yields zero values.
template <typename T>
class Cursor {
 public:
  // The width is the number of values in one element, and the count is in elements: with width 3,
  // element 2 starts at value 6.
  Cursor(const T* data, int count, int width = 1) : data_(data), count_(count), width_(width) {}
  // The next element (of `width` values); null when the array is exhausted.
  const T* nextElement() { return data_ && pos_ < count_ ? data_ + width_ * pos_++ : nullptr; }
  // Meant for arrays of width 1: it returns just the first value of an element.
  T next() {
    const T* p = nextElement();
    return p ? *p : T{};
  }

 private:
  const T* data_;
  int count_;
  int width_;
  int pos_ = 0;
};

// The parameter kind that a custom uniform becomes when a node is rebuilt; -1 for an empty slot.
int paramKindOfUniform(int uniformKind) {
  switch (uniformKind) {
    case kUniformFloat: return kParamFloat;
    case kUniformInt: return kParamInt;
    case kUniformVec3: return kParamVector;
    case kUniformColor: return kParamColor;
  }
  return -1;
}

bool isShader(int type) { return type >= kVertexShader && type <= kShaderLibrary; }
bool isPostEffect(int type) { return type >= kFirstPPEffect; }

// Holds the state of a single load: the cursors, the page of each record, and the definitions in
// the order created, by which other records refer to them. The packed scene and the backend are
// held by reference and must outlive it.
class Loader {
 public:
  Loader(const PackedScene& p, ShaderBackend& b)
      : packed(p),
        backend(b),
        callLinks(p.callLinks, p.callLinkCount),
        shaderLinks(p.shaderLinks, p.shaderLinkCount),
        shaderSources(p.shaderSources, p.shaderSourceCount),
        effectRefs(p.effectRefs, p.effectRefCount),
        programNameCounts(p.programNameCounts, p.programNameCountCount),
        programNames(p.programNames, p.programNameTotal),
        floats(p.floatValues, p.floatCount),
        ints(p.intValues, p.intCount),
        vectors(p.vectorValues, p.vectorCount, 3),
        colors(p.colorValues, p.colorCount, 4),
        strings(p.stringValues, p.stringCount),
        driverRefs(p.driverRefs, p.driverRefCount),
        driverScales(p.driverScales, p.driverScaleCount) {}

  ZNode* run();

 private:
  void createPages();
  void createNodes(bool definitions);
  ZNode* createAt(int record);
  void linkFunctions();
  void linkGrid();
  void compileShaders();
  void linkPrograms();
  void expandParameters();
  void readValues();
  void readValue(ZParam* p, bool programBased);
  void readProgramValues(ZNode* node, const ProgramRecord* record, int kept);

  // Function numbers start at 1. 0 stands for no function, and a number past the list gives null
  // as well.
  ZNode* function(int index) const {
    return index >= 1 && index <= static_cast<int>(functions.size()) ? functions[index - 1] : nullptr;
  }
  static const ProgramRecord* programOf(ZNode* node);

  const PackedScene& packed;
  ShaderBackend& backend;
  ZScene* scene = nullptr;
  std::vector<int> recordPages;
  std::vector<ZNode*> functions;
  // Indexed from 0, unlike the function numbers.
  std::vector<ZCreatePPEffect*> effectDefinitions;

  Cursor<uint16_t> callLinks;
  Cursor<uint16_t> shaderLinks;
  Cursor<const char*> shaderSources;
  Cursor<uint8_t> effectRefs;
  Cursor<int8_t> programNameCounts;
  Cursor<const char*> programNames;
  Cursor<float> floats;
  Cursor<int32_t> ints;
  Cursor<float> vectors;
  Cursor<float> colors;
  Cursor<const char*> strings;
  Cursor<uint16_t> driverRefs;
  Cursor<float> driverScales;
};

ZNode* Loader::run() {
  // An existing global scene is reused, with its page pointers replaced by createPages.
  if (!gScene) gScene = new ZScene();
  scene = gScene;
  createPages();
  // Definitions come first over all pages, so that a shader or post effect can refer to one whose
  // record comes later.
  createNodes(true);
  createNodes(false);
  linkFunctions();
  linkGrid();
  ZPage* first = scene->pages[0];
  // Must be set before linkPrograms, which hands it to the backend for each effect definition.
  scene->operatorVertexSource = first->cell(0, 1);
  compileShaders();
  linkPrograms();
  expandParameters();
  readValues();
  // The scene's result is the node at column 1, row 40 of the last page.
  return scene->pages[PackedScene::kPageCount - 1]->cell(1, 40);
}

void Loader::createPages() {
  for (int i = 0; i < PackedScene::kPageCount; ++i) scene->pages[i] = new ZPage(scene);
  scene->pageCount = PackedScene::kPageCount;
  // Pages take their records one after another; records past the counts go to the last page.
  int page = 0;
  // Without page counts the loop below never advances, and all records land on page 0.
  int pageEnd = packed.pageNodeCounts ? packed.pageNodeCounts[0] : 0;
  for (int i = 0; i < packed.nodeCount; ++i) {
    // A loop rather than a single step, to pass over empty pages: with counts 3, 0, 2, record 3
    // moves from page 0 past page 1 to page 2, whose end is then 5.
    while (packed.pageNodeCounts && i >= pageEnd && page < PackedScene::kPageCount - 1)
      pageEnd += packed.pageNodeCounts[++page];
    recordPages.push_back(page);
  }
}

// The record's node, created and placed in its cell; null for types without a class and
// for records outside the page.
ZNode* Loader::createAt(int record) {
  // A record is four bytes: type, span, column and row.
  const uint8_t* r = packed.sceneNodeRecords + 4 * record;
  ZPage* pg = scene->pages[recordPages[record]];
  // Checked before the node is created, so that no node is left without a cell.
  if (r[2] >= pg->width || r[3] >= pg->height) return nullptr;
  ZNode* node = createNode(r[0], pg);
  if (!node) return nullptr;
  node->span = r[1];
  pg->setCell(r[2], r[3], node);
  return node;
}

// Runs over all records in each of its two passes and handles only the kind asked for. Within a
// pass the record order decides both the definitions' numbers and which links, sources and effect
// references a node takes.
void Loader::createNodes(bool definitions) {
  for (int i = 0; i < packed.nodeCount; ++i) {
    int type = packed.sceneNodeRecords[4 * i];
    bool definition = type == kFunction || type == kEffectDefinition;
    if (definition != definitions) continue;
    ZNode* node = createAt(i);
    // A record without a node takes nothing from the cursors, and a definition that was not
    // created gets no number.
    if (!node) continue;
    if (type == kFunction) {
      functions.push_back(node);
    } else if (type == kEffectDefinition) {
      effectDefinitions.push_back(static_cast<ZCreatePPEffect*>(node));
    } else if (isShader(type)) {
      for (int k = 0; k < node->paramCount; ++k)
        if (node->params[k]->kind == kParamFunction) node->params[k]->function = function(shaderLinks.next());
      // One source is taken for each shader created; a missing one becomes the empty string.
      const char* source = shaderSources.next();
      static_cast<ZShader*>(node)->source = source ? source : "";
    } else if (isPostEffect(type)) {
      // The effect keeps a pointer to the record inside the definition node. That record is filled
      // later, by linkPrograms, and all effects of the definition share it. A missing or too large
      // reference leaves the effect's record as it was.
      const uint8_t* ref = effectRefs.nextElement();
      if (ref && *ref < effectDefinitions.size()) static_cast<ZPPEffect*>(node)->record = &effectDefinitions[*ref]->record;
    }
  }
}

// Shaders are left out because createNodes gave them their functions from an array of their own.
// Every other function parameter takes one link, also when that is 0 for none. The order here is
// the iterator's, not that of the records.
void Loader::linkFunctions() {
  SceneIterator it(scene);
  while (ZNode* node = it.next()) {
    if (node->typeId == kFunction || isShader(node->typeId)) continue;
    for (int k = 0; k < node->paramCount; ++k)
      if (node->params[k] && node->params[k]->kind == kParamFunction) node->params[k]->function = function(callLinks.next());
  }
}

// Runs once all nodes are in their cells, so that a node being linked can find neighbours from
// records later than its own.
void Loader::linkGrid() {
  for (int i = 0; i < scene->pageCount; ++i) {
    ZPage* pg = scene->pages[i];
    for (int y = 0; y < pg->height; ++y)
      for (int x = 0; x < pg->width; ++x)
        if (ZNode* node = pg->cell(x, y)) node->link(pg, x, y);
  }
}

// A walk of its own, so that every shader has been through the backend before the first program is
// linked.
void Loader::compileShaders() {
  SceneIterator it(scene);
  while (ZNode* node = it.next())
    if (isShader(node->typeId)) backend.compileShader(static_cast<ZShader*>(node));
}

void Loader::linkPrograms() {
  SceneIterator it(scene);
  while (ZNode* node = it.next()) {
    ProgramRecord* record = nullptr;
    if (node->typeId == kProgram) {
      auto* program = static_cast<ZProgramNode*>(node);
      backend.linkProgramNode(program);
      record = &program->record;
    } else if (node->typeId == kEffectDefinition) {
      auto* definition = static_cast<ZCreatePPEffect*>(node);
      backend.linkEffectDefinition(definition, scene->operatorVertexSource);
      record = &definition->record;
    } else {
      continue;
    }
    // The names are taken whatever came of the linking, so that a program that failed does not
    // shift the names of the next one.
    int count = programNameCounts.next();
    for (int k = 0; k < count; ++k) {
      const char* name = programNames.next();
      record->parameterNames.push_back(name ? name : "");
    }
  }
}

// The program record that a program-based node takes its uniforms from, or null.
const ProgramRecord* Loader::programOf(ZNode* node) {
  if (node->typeId == kMaterial) {
    // A material gets its program through its first input, and only if that resolves to a program
    // node; otherwise it has no record and keeps its parameter list.
    ZNode* program = resolve(node->input(0));
    return program && program->typeId == kProgram ? &static_cast<ZProgramNode*>(program)->record : nullptr;
  }
  if (isPostEffect(node->typeId)) return static_cast<ZPPEffect*>(node)->record;
  return nullptr;
}

// Must follow linkPrograms, which fills the records, and precede readValues, which stores into the
// rebuilt lists.
void Loader::expandParameters() {
  SceneIterator it(scene);
  while (ZNode* node = it.next()) {
    if (node->typeId == kMaterial) {
      const ProgramRecord* record = programOf(node);
      if (!record) continue;
      // The material's first three parameters are kept, and the uniforms follow them: uniform j
      // sits in slot 3 + j, as readProgramValues expects.
      rebuildParameters(node, *record, 3);
      static_cast<ZMaterial*>(node)->program = record->program;
    } else if (node->typeId == kFirstPPEffect) {
      auto* effect = static_cast<ZPPEffect*>(node);
      // The list is rebuilt only when the program differs from the one it was last built for.
      if (effect->record && effect->record->program != effect->rebuiltForProgram) {
        rebuildParameters(node, *effect->record, 0);
        effect->rebuiltForProgram = effect->record->program;
      }
    }
  }
}

// Takes one value by the parameter's kind and then its driver, if it can have one. When the arrays
// run out, numbers become 0, while vectors and colours keep what they hold.
void Loader::readValue(ZParam* p, bool programBased) {
  switch (p->kind) {
    case kParamFloat: p->floatValue = floats.next(); break;
    case kParamInt:
    case kParamEnum: p->intValue = ints.next(); break;
    case kParamVector:
      if (const float* v = vectors.nextElement()) std::memcpy(p->vectorValue, v, 3 * sizeof(float));
      break;
    case kParamColor:
      if (const float* c = colors.nextElement()) std::memcpy(p->vectorValue, c, 4 * sizeof(float));
      break;
    case kParamString:
      // Program-based nodes have no entry in the string array, so taking one here would shift the
      // strings of later nodes.
      if (!programBased) {
        const char* s = strings.next();
        std::strncpy(p->text, s ? s : "", sizeof(p->text) - 1);
      }
      break;
    default: break;
  }
  // Each linkable parameter has a reference, but a scale is stored only for a nonzero one:
  // references 0, 2, 0, 1 go with two scales. The test is on the number and not on the driver
  // found, so a number without a function still takes its scale.
  if (p->linkable) {
    int ref = driverRefs.next();
    p->driver = function(ref);
    if (ref != 0) p->driverScale = driverScales.next();
  }
}

// Values of a material (kept = 3) or post effect (kept = 0): the own parameters, then one per
// editor name, matched by name against the program's custom uniforms.
void Loader::readProgramValues(ZNode* node, const ProgramRecord* record, int kept) {
  for (int k = 0; k < kept && k < node->paramCount; ++k)
    if (node->params[k]) readValue(node->params[k], true);
  // Without a record there are no names to go by, so nothing beyond the node's own parameters is
  // read.
  if (!record) return;
  for (const std::string& name : record->parameterNames) {
    // The search does not stop at the first hit, so of several uniforms with the same name the
    // last one counts.
    int match = -1;
    for (int j = 0; j < record->uniformCount; ++j)
      if (std::strcmp(record->customUniforms[j].name, name.c_str()) == 0) match = j;
    if (match < 0) {
      if (backend.messages) {
        backend.messages->missingUniform(*node, name.c_str());
      } else {
        gSceneMessage(kMissingUniform);
      }
    } else if (int index = kept + match; index < node->paramCount) {
      // For a material, uniform 2 is in slot 5; for a post effect it is in slot 2.
      if (node->params[index]) readValue(node->params[index], true);
      continue;
    }
    // The scene stores a value and a driver for every editor name. A name the program lacks,
    // or a node whose list was never rebuilt from this record (operator types past 181), has
    // no slot for it: the value is still taken, by the kind its name gives, so that every
    // later node reads its own values.
    ZParam unused;
    unused.kind = paramKindOfUniform(customUniformKind(name.c_str()));
    // Makes readValue take the driver reference and scale too, not just the value.
    unused.linkable = true;
    // A name whose kind is not one of the four uniform kinds gives -1 and takes nothing.
    if (unused.kind >= 0) readValue(&unused, true);
  }
}

// A single walk over the scene serves all value arrays at once. Functions and shaders are passed
// over, as no values are read for them.
void Loader::readValues() {
  SceneIterator it(scene);
  while (ZNode* node = it.next()) {
    int type = node->typeId;
    if (type == kFunction || isShader(type)) continue;
    if (type == kMaterial || isPostEffect(type)) {
      readProgramValues(node, programOf(node), type == kMaterial ? 3 : 0);
    } else {
      for (int k = 0; k < node->paramCount; ++k)
        if (node->params[k]) readValue(node->params[k], false);
    }
  }
}

}  // namespace

// The hook can be pointed elsewhere to redirect messages; the loader calls it only when the
// backend has no message collector.
void (*gSceneMessage)(const char* text) = printSceneMessage;

// The loader and its cursors last only for this call; the nodes stay reachable through gScene.
ZNode* loadScene(const PackedScene& packed, ShaderBackend& backend) {
  return Loader(packed, backend).run();
}
