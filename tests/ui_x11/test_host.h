// Host side of the plug-in view tests: an IPlugFrame that is also the host's IRunLoop,
// running the handlers it is given on a PollRunLoop, and a component handler that records
// edit brackets.
#pragma once

#include "ui/poll_run_loop.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <map>
#include <memory>
#include <vector>

namespace Tindral::ui::test {

// Plays the host for the plug-in view tests. What a view registers becomes a timer or descriptor
// watch on a PollRunLoop, and its handlers run only while the test drives that loop. The loop's
// handle is kept under the handler's pointer, so unregistering can find it, stop it and erase it.
// Resizes, timer periods and, in the second class, edit brackets are recorded for the tests to
// compare. Reference counts are fixed in both classes, so the objects must outlive whatever points
// to them.
class TestPlugFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop {
 public:
  explicit TestPlugFrame(bool offerRunLoop = true) : offerRunLoop_(offerRunLoop) {}

  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* r) override {
    resizes.push_back(*r);
    // The view gets onSize before its own resizeView call returns, so it must cope with that
    // nested call.
    return view->onSize(r);  // as a host does once it resized its window
  }

  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* h, int fd) override {
    if (!h) return Steinberg::kInvalidArgument;
    // The lambda copies this smart pointer, so the handler stays alive as long as the loop holds
    // the callback, even if the plug-in drops its own reference.
    Steinberg::IPtr<Steinberg::Linux::IEventHandler> keep(h);
    handlers_[h] = loop.watchFd(fd, [keep, fd] { keep->onFDIsSet(fd); });
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* h) override {
    auto it = handlers_.find(h);
    if (it == handlers_.end()) return Steinberg::kInvalidArgument;
    // The handle is read from the map entry, so the loop has to let go before the entry is erased.
    loop.unwatchFd(it->second);
    handlers_.erase(it);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* h,
                                              Steinberg::Linux::TimerInterval ms) override {
    if (!h) return Steinberg::kInvalidArgument;
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> keep(h);
    timers_[h] = loop.startTimer(static_cast<uint32_t>(ms), [keep] { keep->onTimer(); });
    // Records the period as the plug-in gave it. Entries stay after a timer is unregistered, so
    // this is a history, unlike registrations().
    timerPeriods.push_back(ms);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* h) override {
    auto it = timers_.find(h);
    if (it == timers_.end()) return Steinberg::kInvalidArgument;
    loop.stopTimer(it->second);
    timers_.erase(it);
    return Steinberg::kResultOk;
  }

  size_t registrations() const { return handlers_.size() + timers_.size(); }

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    using namespace Steinberg;
    // Both bases derive from FUnknown, so one of them has to answer for it, and that is
    // IPlugFrame. The casts matter because each base has its own address within the object and
    // void** carries no type to correct it.
    if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
      *obj = static_cast<IPlugFrame*>(this);
      return kResultOk;
    }
    // With offerRunLoop false this falls through to kNoInterface, which is how a test plays a host
    // that has no run loop.
    if (offerRunLoop_ && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
      *obj = static_cast<Linux::IRunLoop*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  // Lives on the test's stack and outlives the view.
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  PollRunLoop loop;
  std::vector<Steinberg::ViewRect> resizes;
  std::vector<uint64_t> timerPeriods;

 private:
  bool offerRunLoop_;
  // The keys are bare pointers that own nothing. The references are held by the callbacks inside
  // the loop.
  std::map<Steinberg::Linux::IEventHandler*, RunLoop::Handle> handlers_;
  std::map<Steinberg::Linux::ITimerHandler*, RunLoop::Handle> timers_;
};

class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler {
 public:
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override {
    log.push_back({'b', id});
    return Steinberg::kResultOk;
  }
  // Values are accepted but not logged, so the log holds brackets alone: an edit of parameter 5
  // reads {'b', 5}, {'e', 5}.
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override {
    log.push_back({'e', id});
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    using namespace Steinberg;
    if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  std::vector<std::pair<char, Steinberg::Vst::ParamID>> log;
};

}  // namespace Tindral::ui::test
