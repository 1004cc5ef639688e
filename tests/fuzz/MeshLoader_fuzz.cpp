// libFuzzer target for the scene loader with mesh nodes of any size: the input is a packed
// scene of one mesh node, as a hand-edited array could hold it. Its first byte chooses the
// mesh, the following bytes are the parameters' raw int32 and float values. The loaded
// mesh is generated into a counter, which must stay within the vertex budget.

#include <cstring>
#include <vector>

#include "factories/FakeShaderBackend.h"
#include "factories/SceneLoader.h"
#include "factories/SceneNodeTable.h"
#include "fuzz/FuzzFailure.h"
#include "mesh/MeshParameters.h"
#include "mesh/VertexCounter.h"
#include "mesh/ZMeshNode.h"
#include "scene/PackedScene.h"

namespace {

const int kMeshTypes[] = {131, 132, 135, 137};  // SuperEllipsoid, SubDivSphere, Plane, Supershape

// The next four bytes of the input (zeros past its end).
template <typename T>
T take(const uint8_t*& data, const uint8_t* end) {
  uint8_t bytes[4] = {};
  for (uint8_t& b : bytes)
    if (data < end) b = *data++;
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* end = data + size;
  const int type = kMeshTypes[*data++ % std::size(kMeshTypes)];
  std::vector<int32_t> ints;
  std::vector<float> floats;
  for (const ParameterSpec& p : nodeTypeById(type)->params) {
    if (p.kind == 'i') ints.push_back(take<int32_t>(data, end));
    if (p.kind == 'f') floats.push_back(take<float>(data, end));
  }

  const int32_t pageCounts[PackedScene::kPageCount] = {1};
  const uint8_t record[4] = {static_cast<uint8_t>(type), 1, 0, 0};
  PackedScene packed{};
  packed.pageNodeCounts = pageCounts;
  packed.sceneNodeRecords = record;
  packed.nodeCount = 1;
  packed.floatValues = floats.data();
  packed.floatCount = static_cast<int>(floats.size());
  packed.intValues = ints.data();
  packed.intCount = static_cast<int>(ints.size());

  gSceneMessage = [](const char*) {};
  FakeShaderBackend backend;
  gScene = nullptr;
  loadScene(packed, backend);
  ZMeshNode* mesh = gScene && gScene->pageCount > 0 ? dynamic_cast<ZMeshNode*>(gScene->pages[0]->cell(0, 0)) : nullptr;
  if (!mesh) fuzzFailure("the mesh node did not load", "");
  mesh->invalidate(0);
  VertexCounter counter;
  mesh->emit(counter);
  if (counter.vertices > kMeshVertexBudget) fuzzFailure("the mesh outgrew the vertex budget", std::to_string(counter.vertices));
  destroyScene(gScene);
  gScene = nullptr;
  return 0;
}
