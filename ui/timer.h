// CVSTGUITimer: a reference-counted periodic timer on a given run loop.
#pragma once

#include "ui/run_loop.h"
#include "ui/shared_pointer.h"

#include <functional>
#include <memory>

namespace Tindral::ui {

class CVSTGUITimer : public ReferenceCounted {
 public:
  using Callback = std::function<void(CVSTGUITimer*)>;

  // Runs on loop, normally the one of the frame the timer's view is in
  // (CView::getRunLoop()). Without a loop it never starts.
  CVSTGUITimer(std::shared_ptr<RunLoop> loop, Callback callback, uint32_t fireTimeMs = 100,
               bool doStart = true);
  ~CVSTGUITimer() override;
  CVSTGUITimer(const CVSTGUITimer&) = delete;
  CVSTGUITimer& operator=(const CVSTGUITimer&) = delete;

  // Without a loop (or while already running) it does nothing and returns false.
  bool start();
  void stop();
  bool isRunning() const { return handle_ != 0; }

  uint32_t getFireTime() const { return fireTimeMs_; }
  // A running timer restarts with the new period.
  void setFireTime(uint32_t ms);

 private:
  void fire();

  Callback callback_;
  uint32_t fireTimeMs_;
  std::shared_ptr<RunLoop> loop_;
  RunLoop::Handle handle_ = 0;
};

}  // namespace Tindral::ui
