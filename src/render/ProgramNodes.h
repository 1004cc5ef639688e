#pragma once
// The scene's side of programs: compiling shader nodes, linking program nodes and operator
// definitions, and feeding a record's uniforms and input textures from a node.

#include <string>
#include <vector>

class ZNode;
class ZShader;
class ZProgramNode;
class ZCreatePPEffect;
struct ProgramRecord;

// Compiles a vertex or fragment shader node from its own source followed by the library
// texts its links reach. Library nodes (33) are never compiled. A failed compilation's log
// goes to *log when given, else to gShaderLogMessage.
void compileShader(ZShader* shader, std::string* log = nullptr);
// The texts compileShader compiles, in order: the node's own, then its libraries'.
std::vector<const char*> shaderTexts(const ZShader* shader);

// Program node: links its record from the shaders of its resolved inputs 0 and 1; a failed
// link's log goes to *log when given.
void linkProgramNode(ZProgramNode* node, std::string* log = nullptr);
// Operator definition: links its record from the operator vertex shader (the resolved first
// input of vertexSource, type 31) and its own resolved input 0 (type 32), only when both
// have those types and the pair differs from the record's stored shaders.
void linkEffectDefinition(ZCreatePPEffect* node, ZNode* vertexSource, std::string* log = nullptr);

// Makes the record's program current and uploads the custom uniforms from the node's
// parameters first, first + 1, ..., then render-target size and matrices.
void useProgramRecord(ProgramRecord* record, ZNode* node, int first);

// Binds the noise textures and the textures of the node's inputs firstLink ... firstLink + 3
// on consecutive units from 0, and sets the samplers and active flags.
void bindInputTextures(ProgramRecord* record, ZNode* node, int firstLink);

// Keeps the node's first `kept` parameters and appends one linkable parameter per custom
// uniform of the record (float, integer, vector, colour; an empty slot for other kinds).
void rebuildParameters(ZNode* node, const ProgramRecord& record, int kept);
