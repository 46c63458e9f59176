// The program's own run loop over poll(2) and the steady clock (standalone program, tests).
#pragma once

#include "ui/run_loop.h"

#include <chrono>
#include <vector>

namespace Tindral::ui {

// Single-threaded: every call, including quit(), comes from the thread that runs the loop.
// Callbacks may start, stop, watch and unwatch anything, themselves included.
class PollRunLoop : public RunLoop {
 public:
  PollRunLoop() = default;
  PollRunLoop(const PollRunLoop&) = delete;
  PollRunLoop& operator=(const PollRunLoop&) = delete;

  Handle watchFd(int fd, std::function<void()> onReadable) override;
  void unwatchFd(Handle) override;
  Handle startTimer(uint32_t periodMs, std::function<void()> onTick) override;
  void stopTimer(Handle) override;

  // Runs rounds until quit() is called (from a callback).
  void run();
  void quit() { quit_ = true; }
  // One round: waits at most timeoutMs (negative: until something happens) for a
  // descriptor or the next timer, then fires the due timers and the readable descriptors.
  void runOnce(int timeoutMs);
  // Runs rounds for ms milliseconds (or until quit()).
  void runFor(int ms);
  // Runs rounds until done() is true, quit() is called or timeoutMs pass;
  // returns done()'s last answer.
  bool runUntil(const std::function<bool()>& done, int timeoutMs);

  size_t watchCount() const { return watches_.size(); }
  size_t timerCount() const { return timers_.size(); }

 private:
  using Clock = std::chrono::steady_clock;
  using Callback = std::shared_ptr<std::function<void()>>;

  struct Watch {
    Handle handle;
    int fd;
    Callback onReadable;
  };
  struct Timer {
    Handle handle;
    Clock::duration period;
    Clock::time_point due;
    Callback onTick;
  };

  Handle nextHandle() { return ++lastHandle_; }
  int pollTimeout(int timeoutMs, Clock::time_point now) const;
  Callback timerCallback(Handle) const;
  Callback watchCallback(Handle) const;

  std::vector<Watch> watches_;
  std::vector<Timer> timers_;
  Handle lastHandle_ = 0;
  bool quit_ = false;
};

}  // namespace Tindral::ui
