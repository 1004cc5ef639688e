#pragma once
// The block loop of the soundtrack on a pool of threads. The instruments share nothing
// while they render, so each renders its blocks on its own into mix blocks of its own; the
// blocks are then summed in channel order, scaled and clipped exactly as the sequential
// loop does, and the samples come out bit for bit the same.

class Instrument;
struct Song;

// One render thread per processor that the affinity mask and the CPU quota leave us.
int songRenderThreads();

// Renders every whole block of the song as renderSongBlocks does, on `threads` threads
// (at most one per instrument). The calling thread first walks the sequencer over the whole
// song, recording each channel's events with the block they belong to; then it waits,
// showing the progress text as the mix passes each order position and calling the
// keep-alive hook between waits of at most 50 ms. Each thread renders with the calling
// thread's floating-point rounding.
void renderSongBlocksParallel(Song* song, Instrument* const* instruments, int threads);
