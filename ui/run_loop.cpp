// The process-wide current run loop.
#include "ui/run_loop.h"

#include <mutex>
#include <utility>

namespace Tindral::ui {

namespace {
std::mutex currentMutex;
std::shared_ptr<RunLoop> currentLoop;
}  // namespace

RunLoop::~RunLoop() = default;

std::shared_ptr<RunLoop> RunLoop::current() {
  std::lock_guard lock(currentMutex);
  return currentLoop;
}

void RunLoop::setCurrent(std::shared_ptr<RunLoop> loop) {
  std::shared_ptr<RunLoop> old;
  {
    std::lock_guard lock(currentMutex);
    old = std::exchange(currentLoop, std::move(loop));
  }
  // The old loop (if this was its last owner) is destroyed outside the lock.
}

}  // namespace Tindral::ui
