/*
 * Turns song events and places into scalars by asking the scene clock at each evaluate.
 */
#include "scene/anim/ZSync.h"

#include "scene/SceneClock.h"

void ZSyncEvent::evaluate() {
  out.kind = kOutputScalar;
  out.scalar = gSceneClock->noteEventAge(paramInt(this, 0), paramInt(this, 1));
}

void ZSyncTime::evaluate() {
  targetTime = gSceneClock->songSeconds(paramInt(this, 0), paramInt(this, 1));
  float now = gSceneClock->showTime();
  out.kind = kOutputScalar;
  switch (typeId) {
    case 171: out.scalar = now >= targetTime ? 1.0f : 0.0f; break;
    case 172: out.scalar = targetTime; break;
    // Negative before the place: at 10 seconds, a place at 12 gives -2.
    default: out.scalar = now - targetTime; break;
  }
}
