// Model to packed arrays and back, in the order in which the scene loader consumes them.

#include <algorithm>
#include <cstring>

#include "contentc/SceneCompiler.h"
#include "contentc/SceneModel.h"
#include "factories/SceneNodeTable.h"
#include "scene/NodeTypes.h"

namespace {

// An empty array travels as a null pointer, because data() of an empty vector may or may not be
// null.
template <typename T>
const T* dataOrNull(const std::vector<T>& v) {
  return v.empty() ? nullptr : v.data();
}

int countOf(size_t n) { return static_cast<int>(n); }

// Filters the passes over call links and values. Type 1 and the shader types store nothing there,
// and a shader's function links go to shaderLinks instead. Packing and unpacking must share this
// test, or every later value would shift to the wrong parameter.
bool takesOwnValues(int type) { return type != 1 && !isShaderType(type); }

// Appends one parameter to the array of its kind, then its driver if it is linkable. Kinds without
// a case here, such as L and t, add no value; packScene writes the links in passes of their own.
void packValue(const SceneParam& p, CompiledScene& out) {
  switch (p.kind) {
    case 'f': out.floatValues.push_back(p.floatValue); break;
    case 'i':
    case 'e': out.intValues.push_back(p.intValue); break;
    case 'v': out.vectorValues.insert(out.vectorValues.end(), p.vectorValue, p.vectorValue + 3); break;
    case 'c': out.colorValues.insert(out.colorValues.end(), p.vectorValue, p.vectorValue + 4); break;
    case 's': out.stringValues.push_back(p.text); break;
    default: break;
  }
  if (p.linkable) {
    // A linkable parameter always stores a reference, 0 for no driver, but a scale only when the
    // reference is not 0. Drivers 0, 2, 0 thus give three references and one scale, and the
    // unpacker has to skip scales in the same way.
    out.driverRefs.push_back(static_cast<uint16_t>(p.driver));
    if (p.driver != 0) out.driverScales.push_back(p.driverScale);
  }
}

// Reads the packed arrays front to back; an exhausted array yields zero values.
template <typename T>
struct Reader {
  // The data is borrowed. count is in whole elements and width is the number of T in one of them,
  // so 2 colours of width 4 are 8 floats with a count of 2.
  const T* data;
  int count;
  int width = 1;
  int pos = 0;
  // Returns the start of the next element and moves on, or null once the array is missing or used
  // up. With width 3, the second call returns data + 3. Call it directly where running out must
  // differ from a stored zero.
  const T* element() { return data && pos < count ? data + width * pos++ : nullptr; }
  T next() {
    const T* p = element();
    return p ? *p : T{};
  }
};

}  // namespace

// Builds a view, not a copy: the pointers lead into this object's vectors and strings, so the
// object must outlive the result and stay unchanged while it is used. The three pointer tables are
// members for the same reason, as local ones would be gone on return.
PackedScene CompiledScene::packed() const {
  auto pointers = [](const std::vector<std::string>& from, std::vector<const char*>& to) {
    to.clear();
    for (const std::string& s : from) to.push_back(s.c_str());
  };
  pointers(shaderSources, shaderSourcePointers_);
  pointers(programNames, programNamePointers_);
  pointers(stringValues, stringPointers_);
  PackedScene p;
  p.pageNodeCounts = pageNodeCounts.data();
  p.sceneNodeRecords = dataOrNull(sceneNodeRecords);
  // Counts are in elements, not in stored numbers: a record is 4 bytes, a vector 3 floats and a
  // colour 4 floats, so 12 record bytes make 3 nodes.
  p.nodeCount = countOf(sceneNodeRecords.size() / 4);
  p.callLinks = dataOrNull(callLinks);
  p.callLinkCount = countOf(callLinks.size());
  p.shaderLinks = dataOrNull(shaderLinks);
  p.shaderLinkCount = countOf(shaderLinks.size());
  p.shaderSources = dataOrNull(shaderSourcePointers_);
  p.shaderSourceCount = countOf(shaderSources.size());
  p.effectRefs = dataOrNull(effectRefs);
  p.effectRefCount = countOf(effectRefs.size());
  p.programNameCounts = dataOrNull(programNameCounts);
  p.programNameCountCount = countOf(programNameCounts.size());
  p.programNames = dataOrNull(programNamePointers_);
  p.programNameTotal = countOf(programNames.size());
  p.floatValues = dataOrNull(floatValues);
  p.floatCount = countOf(floatValues.size());
  p.intValues = dataOrNull(intValues);
  p.intCount = countOf(intValues.size());
  p.vectorValues = dataOrNull(vectorValues);
  p.vectorCount = countOf(vectorValues.size() / 3);
  p.colorValues = dataOrNull(colorValues);
  p.colorCount = countOf(colorValues.size() / 4);
  p.stringValues = dataOrNull(stringPointers_);
  p.stringCount = countOf(stringValues.size());
  p.driverRefs = dataOrNull(driverRefs);
  p.driverRefCount = countOf(driverRefs.size());
  p.driverScales = dataOrNull(driverScales);
  p.driverScaleCount = countOf(driverScales.size());
  return p;
}

// Walks the nodes once for each stage of the loader, so that every array is filled in the order in
// which it is later consumed. The nodes must already be in record order, with pages from 0 to 8.
CompiledScene packScene(const SceneModel& model) {
  CompiledScene out;
  // Creation: records, shader links and texts, effect references (record order).
  for (const SceneNode& n : model.nodes) {
    out.pageNodeCounts[n.page] += 1;
    out.nodeLines.push_back(n.line);
    // Each field has to fit a byte. For scenes read from text, placeNodes and the span limit keep
    // these values at 64 or less.
    const uint8_t record[4] = {static_cast<uint8_t>(n.type), static_cast<uint8_t>(n.span),
                               static_cast<uint8_t>(n.column), static_cast<uint8_t>(n.row)};
    out.sceneNodeRecords.insert(out.sceneNodeRecords.end(), record, record + 4);
    if (isShaderType(n.type)) {
      for (const SceneParam& p : n.params)
        if (p.kind == 'L') out.shaderLinks.push_back(static_cast<uint16_t>(p.function));
      out.shaderSources.push_back(n.source);
      out.shaderOrigins.push_back({n.sourceFile, n.sourceLine});
    } else if (isPostEffectType(n.type)) {
      // One byte is enough because the text reader accepts at most 256 effect definitions, which
      // gives indices 0 to 255.
      out.effectRefs.push_back(static_cast<uint8_t>(n.effect));
    }
  }
  // Iterator order, which equals record order for sorted records.
  for (const SceneNode& n : model.nodes)
    if (takesOwnValues(n.type))
      for (const SceneParam& p : n.params)
        if (p.kind == 'L') out.callLinks.push_back(static_cast<uint16_t>(p.function));
  for (const SceneNode& n : model.nodes) {
    if (!hasUniformNames(n.type)) continue;
    // The count tells the unpacker where one node's names end in the flat name list. The text
    // reader's limit of 20 names keeps it within int8_t.
    out.programNameCounts.push_back(static_cast<int8_t>(n.uniformNames.size()));
    out.programNames.insert(out.programNames.end(), n.uniformNames.begin(), n.uniformNames.end());
  }
  // A node's params hold its own parameters first and then its program uniforms, and the values
  // are written in that order.
  for (const SceneNode& n : model.nodes)
    if (takesOwnValues(n.type))
      for (const SceneParam& p : n.params) packValue(p, out);
  return out;
}

// Rebuilds the model in the order of packScene's arrays. Later steps lean on earlier ones: links
// and names must be in place before uniforms can be found, and the uniform parameters must exist
// before any value is read.
SceneModel unpackScene(const PackedScene& packed) {
  SceneModel model;
  int page = 0;
  int pageEnd = packed.pageNodeCounts ? packed.pageNodeCounts[0] : 0;
  for (int i = 0; i < packed.nodeCount; ++i) {
    // Moves to the page that holds record i, stepping over empty pages. With counts 2, 0, 3,
    // record 2 passes page 1 and lands on page 2, where pageEnd becomes 5. Records beyond all the
    // counts stay on the last page. Since i also counts the records skipped below, the pages stay
    // aligned.
    while (packed.pageNodeCounts && i >= pageEnd && page < SceneModel::kPageCount - 1)
      pageEnd += packed.pageNodeCounts[++page];
    const uint8_t* r = packed.sceneNodeRecords + 4 * i;
    const SceneNodeType* type = nodeTypeById(r[0]);
    // The loader builds nothing for an unknown type or a record off its page.
    if (!type || r[2] >= SceneModel::kPageWidth || r[3] >= SceneModel::kPageHeight) continue;
    SceneNode n;
    n.type = r[0];
    n.span = r[1];
    n.column = r[2];
    n.row = r[3];
    n.page = page;
    for (const ParameterSpec& info : type->params) {
      SceneParam p;
      p.name = info.name;
      p.kind = info.kind;
      p.linkable = info.linkable;
      n.params.push_back(p);
    }
    model.nodes.push_back(n);
  }

  Reader<uint16_t> shaderLinks{packed.shaderLinks, packed.shaderLinkCount};
  Reader<const char*> shaderSources{packed.shaderSources, packed.shaderSourceCount};
  Reader<uint8_t> effectRefs{packed.effectRefs, packed.effectRefCount};
  // The arrays hold no function names, so functions are called fn1, fn2 and so on in record order,
  // which matches their function indices.
  int functionCount = 0;
  // Functions and effect definitions are created first, so effect references only ever see
  // the definitions of the whole scene.
  for (SceneNode& n : model.nodes)
    if (n.type == kFunction) n.functionName = "fn" + std::to_string(++functionCount);
  for (SceneNode& n : model.nodes) {
    if (isShaderType(n.type)) {
      for (SceneParam& p : n.params)
        if (p.kind == 'L') p.function = shaderLinks.next();
      const char* source = shaderSources.next();
      n.source = source ? source : "";
    } else if (isPostEffectType(n.type)) {
      // Uses element() because next() would turn a missing reference into 0, which is a real
      // definition index; here it becomes -1.
      const uint8_t* ref = effectRefs.element();
      n.effect = ref ? *ref : -1;
    }
  }

  Reader<uint16_t> callLinks{packed.callLinks, packed.callLinkCount};
  for (SceneNode& n : model.nodes)
    if (takesOwnValues(n.type))
      for (SceneParam& p : n.params)
        if (p.kind == 'L') p.function = callLinks.next();

  Reader<int8_t> nameCounts{packed.programNameCounts, packed.programNameCountCount};
  Reader<const char*> names{packed.programNames, packed.programNameTotal};
  for (SceneNode& n : model.nodes) {
    if (!hasUniformNames(n.type)) continue;
    // A missing or negative count gives no names, and a name missing from the list becomes an
    // empty string.
    int count = nameCounts.next();
    for (int k = 0; k < count; ++k) {
      const char* name = names.next();
      n.uniformNames.push_back(name ? name : "");
    }
  }

  // Resolving inputs follows calls to their functions, so the call links must have been read by
  // now.
  std::vector<int> firstInputs = model.resolvedFirstInputs();
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    if (!isProgramBasedType(model.nodes[i].type)) continue;
    if (const std::vector<std::string>* uniforms = model.uniformNamesOf(static_cast<int>(i), firstInputs)) {
      std::vector<SceneParam> added;
      for (const std::string& name : *uniforms) {
        SceneParam p;
        // A name without a kind prefix becomes no parameter and so takes no value from the arrays.
        if (uniformParam(name, p)) added.push_back(p);
      }
      model.nodes[i].params.insert(model.nodes[i].params.end(), added.begin(), added.end());
    }
  }

  Reader<float> floats{packed.floatValues, packed.floatCount};
  Reader<int32_t> ints{packed.intValues, packed.intCount};
  Reader<float> vectors{packed.vectorValues, packed.vectorCount, 3};
  Reader<float> colors{packed.colorValues, packed.colorCount, 4};
  Reader<const char*> strings{packed.stringValues, packed.stringCount};
  Reader<uint16_t> driverRefs{packed.driverRefs, packed.driverRefCount};
  Reader<float> driverScales{packed.driverScales, packed.driverScaleCount};
  for (SceneNode& n : model.nodes) {
    if (!takesOwnValues(n.type)) continue;
    for (SceneParam& p : n.params) {
      switch (p.kind) {
        case 'f': p.floatValue = floats.next(); break;
        case 'i':
        case 'e': p.intValue = ints.next(); break;
        case 'v':
          // When the array has run out, the vector keeps the zeros it was created with.
          if (const float* v = vectors.element()) std::copy(v, v + 3, p.vectorValue);
          break;
        case 'c':
          if (const float* c = colors.element()) std::copy(c, c + 4, p.vectorValue);
          break;
        case 's':
          if (!isProgramBasedType(n.type)) {
            const char* s = strings.next();
            p.text = s ? s : "";
          }
          break;
        default: break;
      }
      if (p.linkable) {
        p.driver = driverRefs.next();
        // Reading a scale for driver 0 would take the one that belongs to the next driven
        // parameter. Undriven parameters keep the scale 1.
        if (p.driver != 0) p.driverScale = driverScales.next();
      }
    }
  }
  return model;
}
