// CVSTGUITimer: a reference-counted periodic timer on the current run loop.
#pragma once

#include "ui/run_loop.h"
#include "ui/shared_pointer.h"

#include <functional>
#include <memory>

namespace Tindral::ui {

class CVSTGUITimer : public ReferenceCounted {
 public:
  using Callback = std::function<void(CVSTGUITimer*)>;

  explicit CVSTGUITimer(Callback callback, uint32_t fireTimeMs = 100, bool doStart = true);
  ~CVSTGUITimer() override;
  CVSTGUITimer(const CVSTGUITimer&) = delete;
  CVSTGUITimer& operator=(const CVSTGUITimer&) = delete;

  // Starts on RunLoop::current() and keeps that loop; without a current loop (or while
  // already running) it does nothing and returns false.
  bool start();
  void stop();
  bool isRunning() const { return handle_ != 0; }

  uint32_t getFireTime() const { return fireTimeMs_; }
  // A running timer restarts with the new period on the loop it runs on.
  void setFireTime(uint32_t ms);

 private:
  void fire();

  Callback callback_;
  uint32_t fireTimeMs_;
  std::shared_ptr<RunLoop> loop_;
  RunLoop::Handle handle_ = 0;
};

}  // namespace Tindral::ui
