#pragma once
// One channel of a song as a song of its own: that channel's instrument with the song's
// tempo and master gain, and a single silent row to play.

#include "contentc/SongCompiler.h"

CompiledSong songChannelAlone(const PackedSong& song, int channel);
