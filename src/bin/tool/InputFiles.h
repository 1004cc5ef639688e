#pragma once
// What makes a file given to a command unusable, said before it is read: a missing or
// unreadable file, a directory, an empty file, or for images a file that is not a PNG.

#include <string>

// "" for a readable file; else "cannot read PATH: reason", "PATH is a directory" or, unless
// an empty file is a valid input (an empty scene is), "PATH is empty".
std::string inputFileProblem(const std::string& path, bool emptyIsValid = false);

// inputFileProblem, then "PATH is not a PNG file" when it lacks the PNG signature.
std::string pngFileProblem(const std::string& path);
