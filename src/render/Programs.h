#pragma once
// Compiling shader nodes, linking program records with their uniform scan, and making a
// record current with its uniforms and input textures.

#include "render/GlShaderBackend.h"
#include "render/ProgramRecord.h"

class ZNode;
class ZShader;
class ZProgramNode;
class ZCreatePPEffect;

// Shows a shader's compile log; the show points it at a message box with no caption and
// an OK button. Defaults to writing the log to stderr.
extern void (*gShaderLogMessage)(const char* log);

// Compiles a vertex or fragment shader node from its own source followed by the library
// texts its links reach. Library nodes (33) are never compiled.
void compileShader(ZShader* shader);

// Links first and second into the record's (new) program and classifies its active uniforms.
// On failure the record keeps its previous uniform table and shaders, with "Linking error.".
void linkProgram(ProgramRecord& record, unsigned first, unsigned second);

// Program node: links its record from the shaders of its resolved inputs 0 and 1.
void linkProgramNode(ZProgramNode* node);
// Operator definition: links its record from the operator vertex shader (the resolved first
// input of vertexSource, type 31) and its own resolved input 0 (type 32), only when both
// have those types and the pair differs from the record's stored shaders.
void linkEffectDefinition(ZCreatePPEffect* node, ZNode* vertexSource);

// Makes the record's program current and uploads the custom uniforms from the node's
// parameters first, first + 1, ..., then render-target size and matrices.
void useProgramRecord(ProgramRecord* record, ZNode* node, int first);

// Binds the noise textures and the textures of the node's inputs firstLink ... firstLink + 3
// on consecutive units from 0, and sets the samplers and active flags.
void bindInputTextures(ProgramRecord* record, ZNode* node, int firstLink);
