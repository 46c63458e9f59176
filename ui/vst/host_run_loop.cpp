// HostRunLoop: handler objects of our own, registered with the host's IRunLoop.
#include "ui/vst/host_run_loop.h"

#include <atomic>

namespace Tindral::ui {

using namespace Steinberg;

namespace {

// A minimal reference-counted FUnknown that answers one interface besides FUnknown.
// Once deactivated it ignores the host's calls, so a host that calls a handler after
// unregistering it reaches nothing that may be gone.
template <class Interface>
class Handler : public Interface {
 public:
  explicit Handler(std::function<void()> fn) : fn_(std::move(fn)) {}
  virtual ~Handler() = default;

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Interface::iid)) {
      this->addRef();
      *obj = static_cast<Interface*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++refs_; }
  uint32 PLUGIN_API release() override {
    uint32 left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  void deactivate() { active_ = false; }

 protected:
  void call() {
    if (!active_) return;
    // The callback may remove this handler; our own reference keeps fn_ alive.
    this->addRef();
    fn_();
    this->release();
  }

 private:
  std::function<void()> fn_;
  std::atomic<uint32> refs_{1};
  bool active_ = true;
};

}  // namespace

class HostRunLoop::EventHandler : public Handler<Linux::IEventHandler> {
 public:
  using Handler::Handler;
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { call(); }
};

class HostRunLoop::TimerHandler : public Handler<Linux::ITimerHandler> {
 public:
  using Handler::Handler;
  void PLUGIN_API onTimer() override { call(); }
};

HostRunLoop::HostRunLoop(Linux::IRunLoop* host) : host_(host) {}

HostRunLoop::~HostRunLoop() {
  while (!watches_.empty()) unwatchFd(watches_.begin()->first);
  while (!timers_.empty()) stopTimer(timers_.begin()->first);
}

RunLoop::Handle HostRunLoop::watchFd(int fd, std::function<void()> onReadable) {
  if (!host_ || fd < 0 || !onReadable) return 0;
  auto handler = owned(new EventHandler(std::move(onReadable)));
  if (host_->registerEventHandler(handler, fd) != kResultOk) return 0;
  Handle h = ++lastHandle_;
  watches_.emplace(h, handler);
  return h;
}

void HostRunLoop::unwatchFd(Handle h) {
  auto it = watches_.find(h);
  if (it == watches_.end()) return;
  auto handler = it->second;  // alive past the erase, for the host's unregister call
  watches_.erase(it);
  handler->deactivate();
  host_->unregisterEventHandler(handler);
}

RunLoop::Handle HostRunLoop::startTimer(uint32_t periodMs, std::function<void()> onTick) {
  if (!host_ || !onTick) return 0;
  auto handler = owned(new TimerHandler(std::move(onTick)));
  // Some hosts treat 0 as "never"; the shortest period is one millisecond.
  Linux::TimerInterval ms = periodMs > 0 ? periodMs : 1;
  if (host_->registerTimer(handler, ms) != kResultOk) return 0;
  Handle h = ++lastHandle_;
  timers_.emplace(h, handler);
  return h;
}

void HostRunLoop::stopTimer(Handle h) {
  auto it = timers_.find(h);
  if (it == timers_.end()) return;
  auto handler = it->second;
  timers_.erase(it);
  handler->deactivate();
  host_->unregisterTimer(handler);
}

}  // namespace Tindral::ui
