#pragma once
// The show's command line: the arguments after the program name as one text.

#include <string>

// The arguments joined by single spaces, as the program receives its command-line text.
std::string commandLineText(int argc, char** argv);

// True only when the whole text is exactly "--cachemusic".
bool isCacheMusicCommand(const std::string& text);
