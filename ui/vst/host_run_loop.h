// HostRunLoop: the RunLoop interface over a VST 3 host's Linux run loop.
#pragma once

#include "ui/run_loop.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <map>

namespace Tindral::ui {

// Each watched descriptor and each timer is one small handler object registered with the
// host. Called on the host's UI thread only. Stopping or unwatching from inside a callback
// is safe: the handler keeps itself alive while it runs and never runs once removed.
class HostRunLoop : public RunLoop {
 public:
  explicit HostRunLoop(Steinberg::Linux::IRunLoop* host);
  // Unregisters whatever is still registered.
  ~HostRunLoop() override;
  HostRunLoop(const HostRunLoop&) = delete;
  HostRunLoop& operator=(const HostRunLoop&) = delete;

  Handle watchFd(int fd, std::function<void()> onReadable) override;
  void unwatchFd(Handle) override;
  Handle startTimer(uint32_t periodMs, std::function<void()> onTick) override;
  void stopTimer(Handle) override;

  Steinberg::Linux::IRunLoop* host() const { return host_; }

  class EventHandler;
  class TimerHandler;

 private:
  Steinberg::IPtr<Steinberg::Linux::IRunLoop> host_;
  std::map<Handle, Steinberg::IPtr<EventHandler>> watches_;
  std::map<Handle, Steinberg::IPtr<TimerHandler>> timers_;
  Handle lastHandle_ = 0;
};

}  // namespace Tindral::ui
