#pragma once
// Ctrl+C and SIGTERM: a flag the start-up sequence polls, so that the show also stops while
// it is loading, when no events are read.

namespace platform {

// Catches SIGINT and SIGTERM. Call after the video start: the handler that SDL installed
// there (which asks the event loop to quit) still runs after the flag is set.
void catchStopSignals();
// True once either signal arrived.
bool stopSignalled();

}  // namespace platform
