#pragma once
// Rebuilds the scene graph from the packed scene arrays into gScene.

struct PackedScene;
class ShaderBackend;
class ZNode;

// Creates the pages and nodes, links functions and grid inputs, has the backend compile the
// shaders and link the programs, expands program-based parameter lists and fills every value.
// Creates gScene when it is null. Returns the root: the node at (1, 40) of page 8.
ZNode* loadScene(const PackedScene& packed, ShaderBackend& backend);

// Shows a loader message ("A parameter was missing from the shader program.") when the
// backend has no LoadMessages of its own.
// Prints to stderr by default; the application points it at its message box, tests at a counter.
extern void (*gSceneMessage)(const char* text);
