#pragma once
// Stack of spare audio blocks shared by the pooled graphs of one instrument.

#include <vector>

class SignalBuffer;

class BufferPool {
 public:
  BufferPool() = default;
  ~BufferPool();
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  // Sets the buffer shape and makes the first buffer.
  void init(int channels, int frames);
  // Top of the free stack; makes one more buffer when none is free.
  SignalBuffer* take();
  // Pushes a buffer back; a buffer that is already free is not pushed twice.
  void giveBack(SignalBuffer* buffer);
  void grow(int n);
  bool holds(const SignalBuffer* buffer) const;

  std::vector<SignalBuffer*> freeBuffers;
  std::vector<SignalBuffer*> madeBuffers;
  int totalCount = 0;
  int freeCount = 0;
  int channels = 2;
  int frames = 256;
};
