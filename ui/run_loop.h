// The run-loop interface the view toolkit schedules on: watch a descriptor, run a timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Tindral::ui {

// Everything runs on the UI thread. Inside a host the implementation forwards to the
// host's own loop; the standalone program and the tests use PollRunLoop. There is no
// process-wide loop: a frame is opened on one and its window, views and timers reach it
// through the frame, so two editors in one host, each on its own host loop, never cross.
class RunLoop {
 public:
  using Handle = uint64_t;  // never 0, so 0 can mean "none"

  virtual ~RunLoop();

  // Calls onReadable whenever fd has data (or an error or hang-up) waiting.
  virtual Handle watchFd(int fd, std::function<void()> onReadable) = 0;
  // Unknown or already removed handles are ignored; allowed inside any callback.
  virtual void unwatchFd(Handle) = 0;
  // Calls onTick every periodMs milliseconds until stopped.
  virtual Handle startTimer(uint32_t periodMs, std::function<void()> onTick) = 0;
  // Unknown or already stopped handles are ignored; allowed inside any callback.
  virtual void stopTimer(Handle) = 0;
};

}  // namespace Tindral::ui
