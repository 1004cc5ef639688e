#pragma once
#include <string>

// Reads a whole file into text; false (text untouched) when it cannot be opened or is a
// folder.
bool readTextFile(const std::string& path, std::string* text);
