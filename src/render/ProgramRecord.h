#pragma once
// A linked GL program with its uniform table.

#include <string>
#include <vector>

struct UniformEntry {
  std::string name;
  int kind = 0;  // uniform kind as reported by the GL (GL_FLOAT, GL_INT, GL_FLOAT_VEC3, ...)
  int location = -1;
};

struct ProgramRecord {
  unsigned int program = 0;
  std::vector<UniformEntry> customUniforms;
  std::vector<std::string> editorNames;
};
