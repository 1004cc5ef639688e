// sillow: the show.

#include "app/CommandLine.h"
#include "app/ShowEntry.h"
#include "music/PackedSong.h"
#include "scene/PackedScene.h"

// Runs the built-in scene and song; runShow's result is the exit code.
int main(int argc, char** argv) { return runShow(commandLineText(argc, argv), kBuiltinScene, kBuiltinSong); }
