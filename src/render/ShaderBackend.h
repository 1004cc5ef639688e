#pragma once
// What the scene loader needs from the GPU side: compiling shader nodes and linking
// program records. The show uses the GL implementation; loader tests use a fake.

class LoadMessages;
class ZShader;
class ZProgramNode;
class ZCreatePPEffect;
class ZNode;

class ShaderBackend {
 public:
  virtual ~ShaderBackend() = default;
  virtual void compileShader(ZShader* shader) = 0;
  // Program node (34): links its record from its two resolved shader inputs.
  virtual void linkProgramNode(ZProgramNode* node) = 0;
  // Operator definition (180): links from the scene's operator vertex source and its own first input.
  virtual void linkEffectDefinition(ZCreatePPEffect* node, ZNode* operatorVertexSource) = 0;

  // Borrowed; null for the show's own messages.
  LoadMessages* messages = nullptr;
};
