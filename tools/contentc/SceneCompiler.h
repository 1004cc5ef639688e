#pragma once
#include <string>

// Compiles a scene source file into generated C++ defining kBuiltinScene.
// Returns 0 on success, 1 after printing "file:line: message" errors (nothing written).
int compileSceneFile(const std::string& input, const std::string& output);
