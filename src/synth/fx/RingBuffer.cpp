/*
 * Sizes the ring to a power of two so that positions can be masked, and reports each wrap so that
 * readers can follow.
 */
#include "synth/fx/RingBuffer.h"

#include "synth/Conversions.h"

void RingBuffer::allocate(float seconds, float rate) {
  length = static_cast<int32_t>(nextPowerOfTwo(static_cast<uint32_t>(std::ceil(seconds * rate))));
  mask = length - 1;
  buffer = std::make_unique<SignalBuffer>();
  buffer->init(2, length);
  writePosition = 0;
}

int32_t RingBuffer::advance(int32_t frames) {
  writePosition += frames;
  if (writePosition < length) return 0;
  writePosition -= length;
  return length;
}
