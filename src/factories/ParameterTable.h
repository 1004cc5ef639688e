#pragma once
// The table of every node parameter that content can write, for the content compilers,
// the tools and the author's reference: each row a ParameterSpec (name, kind, valid range,
// unit, default, meaning) on the node's own slot number.
//   sceneNodeTypes()         scene node types by id, parameters in slot order from 0
//                            (mesh sizes from mesh/MeshParameters.h)
//   synthNodeSpecs()         synthesizer node types by column and code, slots from 1
//   instrumentSettingsSpec() the instrument settings record

#include "factories/SceneNodeTable.h"
#include "synth/SynthParameters.h"
