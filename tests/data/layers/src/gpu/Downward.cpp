#include "platform/GlEntryPoints.h"
#include "base/Noise.h"
