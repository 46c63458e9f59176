// CVSTGUITimer over RunLoop timers.
#include "ui/timer.h"

namespace Tindral::ui {

CVSTGUITimer::CVSTGUITimer(Callback callback, uint32_t fireTimeMs, bool doStart)
    : callback_(std::move(callback)), fireTimeMs_(fireTimeMs) {
  if (doStart) start();
}

CVSTGUITimer::~CVSTGUITimer() {
  stop();
}

bool CVSTGUITimer::start() {
  if (isRunning() || !callback_) return false;
  auto loop = RunLoop::current();
  if (!loop) return false;
  handle_ = loop->startTimer(fireTimeMs_, [this] { fire(); });
  if (handle_ == 0) return false;
  loop_ = std::move(loop);
  return true;
}

void CVSTGUITimer::stop() {
  if (handle_ != 0 && loop_) loop_->stopTimer(handle_);
  handle_ = 0;
  loop_.reset();
}

void CVSTGUITimer::setFireTime(uint32_t ms) {
  if (ms == fireTimeMs_) return;
  fireTimeMs_ = ms;
  if (!isRunning()) return;
  auto loop = loop_;
  loop->stopTimer(handle_);
  handle_ = loop->startTimer(fireTimeMs_, [this] { fire(); });
  if (handle_ == 0) loop_.reset();
}

void CVSTGUITimer::fire() {
  // The callback may drop the last outside reference (an editor closing from its own
  // refresh); this reference keeps the timer and its callback alive until it returns.
  remember();
  callback_(this);
  forget();
}

}  // namespace Tindral::ui
