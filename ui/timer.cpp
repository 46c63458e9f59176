// CVSTGUITimer over RunLoop timers.
#include "ui/timer.h"

namespace Tindral::ui {

CVSTGUITimer::CVSTGUITimer(std::shared_ptr<RunLoop> loop, Callback callback, uint32_t fireTimeMs,
                           bool doStart)
    : callback_(std::move(callback)), fireTimeMs_(fireTimeMs), loop_(std::move(loop)) {
  if (doStart) start();
}

CVSTGUITimer::~CVSTGUITimer() {
  stop();
}

bool CVSTGUITimer::start() {
  if (isRunning() || !callback_ || !loop_) return false;
  handle_ = loop_->startTimer(fireTimeMs_, [this] { fire(); });
  return handle_ != 0;
}

void CVSTGUITimer::stop() {
  if (handle_ != 0) loop_->stopTimer(handle_);
  handle_ = 0;
}

void CVSTGUITimer::setFireTime(uint32_t ms) {
  if (ms == fireTimeMs_) return;
  fireTimeMs_ = ms;
  if (!isRunning()) return;
  loop_->stopTimer(handle_);
  handle_ = loop_->startTimer(fireTimeMs_, [this] { fire(); });
}

void CVSTGUITimer::fire() {
  // The callback may drop the last outside reference (an editor closing from its own
  // refresh); this reference keeps the timer and its callback alive until it returns.
  remember();
  callback_(this);
  forget();
}

}  // namespace Tindral::ui
