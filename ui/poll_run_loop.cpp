// PollRunLoop: timers by due time on the steady clock, descriptors through poll(2).
#include "ui/poll_run_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace Tindral::ui {

RunLoop::Handle PollRunLoop::watchFd(int fd, std::function<void()> onReadable) {
  if (fd < 0 || !onReadable) return 0;
  Handle h = nextHandle();
  watches_.push_back({h, fd, std::make_shared<std::function<void()>>(std::move(onReadable))});
  return h;
}

void PollRunLoop::unwatchFd(Handle h) {
  std::erase_if(watches_, [h](const Watch& w) { return w.handle == h; });
}

RunLoop::Handle PollRunLoop::startTimer(uint32_t periodMs, std::function<void()> onTick) {
  if (!onTick) return 0;
  // A 0 ms period would spin the loop; the shortest period is one millisecond.
  auto period = std::chrono::milliseconds(std::max<uint32_t>(periodMs, 1));
  Handle h = nextHandle();
  timers_.push_back(
      {h, period, Clock::now() + period, std::make_shared<std::function<void()>>(std::move(onTick))});
  return h;
}

void PollRunLoop::stopTimer(Handle h) {
  std::erase_if(timers_, [h](const Timer& t) { return t.handle == h; });
}

PollRunLoop::Callback PollRunLoop::timerCallback(Handle h) const {
  for (const Timer& t : timers_)
    if (t.handle == h) return t.onTick;
  return nullptr;
}

PollRunLoop::Callback PollRunLoop::watchCallback(Handle h) const {
  for (const Watch& w : watches_)
    if (w.handle == h) return w.onReadable;
  return nullptr;
}

int PollRunLoop::pollTimeout(int timeoutMs, Clock::time_point now) const {
  int result = timeoutMs;
  for (const Timer& t : timers_) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(t.due - now).count();
    int ms = static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
    if (result < 0 || ms < result) result = ms;
  }
  return result;
}

void PollRunLoop::runOnce(int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<Handle> fdHandles;
  fds.reserve(watches_.size());
  for (const Watch& w : watches_) {
    fds.push_back({w.fd, POLLIN, 0});
    fdHandles.push_back(w.handle);
  }

  int timeout = pollTimeout(timeoutMs, Clock::now());
  int ready = ::poll(fds.data(), fds.size(), timeout);
  if (ready < 0 && errno != EINTR) ready = 0;

  // Timers first, in start order. Each callback is looked up again just before it runs,
  // since an earlier callback may have stopped it; the local copy of the function keeps
  // it alive even when the callback stops its own timer.
  auto now = Clock::now();
  std::vector<Handle> due;
  for (const Timer& t : timers_)
    if (t.due <= now) due.push_back(t.handle);
  for (Handle h : due) {
    for (Timer& t : timers_) {
      if (t.handle != h) continue;
      // Late timers do not fire in bursts to catch up; they resume their period.
      t.due += t.period;
      if (t.due <= now) t.due = now + t.period;
      break;
    }
    if (Callback cb = timerCallback(h)) (*cb)();
  }

  if (ready <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) {
    short ev = fds[i].revents;
    if (ev == 0) continue;
    if (ev & POLLNVAL) {
      // The descriptor was closed behind the loop's back: it can never become
      // readable again, and keeping it would make every poll return at once.
      unwatchFd(fdHandles[i]);
      continue;
    }
    if (Callback cb = watchCallback(fdHandles[i])) (*cb)();
  }
}

void PollRunLoop::run() {
  while (!quit_) runOnce(-1);
  quit_ = false;
}

void PollRunLoop::runFor(int ms) {
  runUntil([] { return false; }, ms);
}

bool PollRunLoop::runUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  bool result = done();
  while (!result && !quit_) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    runOnce(static_cast<int>(left));
    result = done();
  }
  quit_ = false;
  return result;
}

}  // namespace Tindral::ui
