// raiseToRealtimePriority: SCHED_FIFO through pthread, capped by RLIMIT_RTPRIO for users;
// releaseRealtimePriority: back to SCHED_OTHER.
#include "platform/realtime_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace Tindral::platform {

namespace {
// Below the sound server's and the kernel's interrupt threads, above everything normal.
constexpr int kAudioPriority = 70;
}  // namespace

bool raiseToRealtimePriority() {
  int priority = std::min(kAudioPriority, sched_get_priority_max(SCHED_FIFO));
  if (geteuid() != 0) {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return false;
    if (limit.rlim_cur != RLIM_INFINITY) priority = std::min(priority, static_cast<int>(limit.rlim_cur));
  }
  priority = std::max(priority, sched_get_priority_min(SCHED_FIFO));
  sched_param param{};
  param.sched_priority = priority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

void releaseRealtimePriority() {
  sched_param param{};
  param.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
}

}  // namespace Tindral::platform
