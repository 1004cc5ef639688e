#pragma once
// GL programs: compiling shader texts, linking program records with their uniform scan,
// and making a record current with its built-in uniforms and textures.

#include <string>
#include <vector>

#include "gpu/ProgramRecord.h"

// Shows a shader's compile log; the show points it at a message box with no caption and
// an OK button. Defaults to writing the log to stderr.
extern void (*gShaderLogMessage)(const char* log);

// Compiles the texts, in order, into `shader` (replacing the one it names) of the given GL
// type. False after a failed compilation, whose log goes to *log when given, else to
// gShaderLogMessage.
bool compileShaderTexts(unsigned& shader, unsigned glType, const std::vector<const char*>& texts,
                        std::string* log = nullptr);

// Links first and second into the record's (new) program and classifies its active uniforms.
// On failure the record keeps its previous uniform table and shaders, with "Linking error.",
// and the link log goes to *log when given (the show drops it).
void linkProgram(ProgramRecord& record, unsigned first, unsigned second, std::string* log = nullptr);

// The kind (UniformKind) of a custom uniform, from its name's first letter: f float, i int,
// v vec3, c colour.
int customUniformKind(const char* name);

// The name of built-in uniform b (BuiltinUniform), as a shader declares it.
const char* builtinUniformName(int b);

// Makes the record's program current (the GL call only when another one is).
void makeProgramCurrent(ProgramRecord* record);
// Uploads the current record's render-target size and matrices; clears the current material.
void feedBuiltinUniforms(ProgramRecord* record);

// Binds the noise textures the record samples on units 0 and 1 (only those it reads) and
// returns the first unit left for its inputs.
int bindNoiseTextures(ProgramRecord* record);
// Input i of the record on `unit`: when active the texture `name` with repeat wrapping and
// linear filtering, else the blank texture; sets the sampler and its active flag.
void bindProgramInput(ProgramRecord* record, int i, int unit, bool active, unsigned name);
