#pragma once
#include <string>

// Compiles a song source file into generated C++ defining kBuiltinSong.
// Returns 0 on success, 1 after printing "file:line: message" errors (nothing written).
int compileSongFile(const std::string& input, const std::string& output);
