/*
 * Moves the calling thread to SCHED_IDLE, a policy that accepts only static priority 0.
 */
#include "platform/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

void setLowestThreadPriority() {
  sched_param param{};
  param.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}

}  // namespace platform
