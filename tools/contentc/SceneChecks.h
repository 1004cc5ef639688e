#pragma once
// Checks of a scene that compiles but would not show what its author meant: warnings, since
// a scene under construction may hold such things on purpose.

#include <string>
#include <vector>

#include "contentc/Diagnostic.h"

struct SceneModel;

// The show's root is the node at page 8, cell (1, 40). Warns when it is missing (and names
// the nearest node that might have been meant), when nothing reachable from it draws, when a
// LookAt or transform has no inputs to act on, when a Program lists a uniform that none of
// its shader texts declares or declares with another type than the engine feeds it, when a
// Program's shader uses ftransform() or a fixed-function matrix (at the shader's file and
// line), and for every node that no path from the root reaches (once per group of such
// nodes: at the node the others feed). `lastLine` is the line for warnings about the scene
// as a whole.
std::vector<Diagnostic> checkScene(const SceneModel& model, int lastLine);

// What the show does with the values Materials or operators store for a listed uniform that
// their linked program lacks.
std::string missingUniformEffect();
