/*
 * Lends out audio blocks and takes them back, last returned first. madeBuffers owns every block,
 * lent or free, while freeBuffers lists those available, so blocks must not be used after the pool
 * is gone.
 */
#include "synth/BufferPool.h"

#include <algorithm>

#include "synth/SignalBuffer.h"

BufferPool::~BufferPool() {
  for (SignalBuffer* buffer : madeBuffers) delete buffer;
}

void BufferPool::init(int channelCount, int frameCount) {
  // The shape must be set before grow(), which passes it to each new block.
  channels = channelCount;
  frames = frameCount;
  grow(1);
}

SignalBuffer* BufferPool::take() {
  if (freeBuffers.empty()) grow(1);
  SignalBuffer* buffer = freeBuffers.back();
  freeBuffers.pop_back();
  freeCount = static_cast<int>(freeBuffers.size());
  return buffer;
}

void BufferPool::giveBack(SignalBuffer* buffer) {
  if (holds(buffer)) return;
  freeBuffers.push_back(buffer);
  freeCount = static_cast<int>(freeBuffers.size());
}

void BufferPool::grow(int n) {
  for (int i = 0; i < n; ++i) {
    SignalBuffer* buffer = new SignalBuffer();
    buffer->init(channels, frames);
    buffer->pool = this;
    madeBuffers.push_back(buffer);
    freeBuffers.push_back(buffer);
  }
  totalCount = static_cast<int>(madeBuffers.size());
  freeCount = static_cast<int>(freeBuffers.size());
}

// A linear search, run on every return.
bool BufferPool::holds(const SignalBuffer* buffer) const {
  return std::find(freeBuffers.begin(), freeBuffers.end(), buffer) != freeBuffers.end();
}
