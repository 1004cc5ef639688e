#pragma once
// Rebuilds the scene graph from the packed scene arrays into gScene and sets the player's root.

struct PackedScene;
class ShaderBackend;
class ZPlayer;

// Creates the pages and nodes, links functions and grid inputs, has the backend compile the
// shaders and link the programs, expands program-based parameter lists and fills every value.
// Creates gScene when it is null. The root is the node at (1, 40) of page 8.
void loadScene(ZPlayer* player, const PackedScene& packed, ShaderBackend& backend);

// Shows a loader message ("A parameter was missing from the shader program.").
// Prints to stderr by default; the application points it at its message box, tests at a counter.
extern void (*gSceneMessage)(const char* text);
