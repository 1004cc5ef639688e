#pragma once
// Which video driver the started video subsystem runs on.

namespace platform {

// True when video runs on SDL's offscreen driver: windows exist but nobody can see them
// (the driver SDL falls back to when there is no display).
bool videoIsOffscreen();

}  // namespace platform
