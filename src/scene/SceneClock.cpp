/*
 * Defines the global clock pointer, null until it is set elsewhere.
 */
#include "scene/SceneClock.h"

SceneClock* gSceneClock = nullptr;
