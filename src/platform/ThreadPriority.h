#pragma once
// Scheduling priority of the calling thread.

namespace platform {

// Lowest priority the scheduler offers (Linux SCHED_IDLE): the thread runs only when
// nothing else wants the processor.
void setLowestThreadPriority();

}  // namespace platform
