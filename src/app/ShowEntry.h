#pragma once
// The show's process entry: the full-screen question, the window, the singletons, the
// start-up sequence, the message loop and the shutdown.

#include <string>

struct PackedScene;
struct PackedSong;

// Runs the show over the packed content; commandLine is the argument text after the
// program name. Returns the process exit code.
int runShow(const std::string& commandLine, const PackedScene& scene, const PackedSong& song);
