#pragma once
// Where a scene load reports what went wrong, when the caller wants more than the show says.
// The show passes none: a compile log and "A parameter was missing from the shader program."
// go to its message boxes (gShaderLogMessage, gSceneMessage). The tools pass one that names
// the file and line of a shader error, and the program and uniform that are missing.

class ZNode;
class ZShader;

class LoadMessages {
 public:
  virtual ~LoadMessages() = default;
  // A vertex or fragment shader node did not compile; `log` is the GL info log.
  virtual void shaderLog(ZShader& shader, const char* log) = 0;
  // A program node or operator definition did not link.
  virtual void linkLog(ZNode& program, const char* log) = 0;
  // A material or texture operator stores a value for `uniform`, named in its program's
  // uniforms, which the linked program does not have.
  virtual void missingUniform(ZNode& user, const char* uniform) = 0;
};
