// MeterOutput: the processor's meters (plugin/meter_params.h), measured once per block and
// sent to the controller as output parameter changes, which the host carries over. Voices
// and steals go out in the block they change; the smoothed load at most every 40 ms of
// audio, and only when its shown value (tenths of a percent) moved, so an idle editor
// hears nothing. Audio thread only: allocates, locks and waits for nothing (the queues
// belong to the host).
#pragma once

#include <cmath>
#include <cstdint>

#include "plugin/meter_params.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace Tindral {

// The smoothed share of real time that the blocks took to render (about the last 0.3 s).
// One thread: the one that renders.
class LoadFollower {
 public:
  void add(double workSeconds, double blockSeconds) {
    if (!(blockSeconds > 0)) return;
    // One late block (a preemption, a page fault) moves the figure, but cannot pin it.
    const double blockLoad = std::fmin(workSeconds / blockSeconds, kCeiling);
    load_ += blockSeconds / (blockSeconds + kSmoothingSeconds) * (blockLoad - load_);
  }
  double load() const { return load_; }

 private:
  static constexpr double kSmoothingSeconds = 0.3;
  static constexpr double kCeiling = 4.0;
  double load_ = 0.0;
};

class MeterOutput {
 public:
  // Forgets what was sent: the next block sends every meter (after an activation).
  void restart() { sent_ = false; }

  // One block of `frames` at `sampleRate` whose rendering took `workSeconds`, leaving
  // `voices` sounding after `steals` steals so far. out may be null (the host takes no
  // output changes): the load is still followed.
  void report(double workSeconds, int32_t frames, double sampleRate, int32_t voices, uint32_t steals,
              Steinberg::Vst::IParameterChanges* out) {
    const double blockSeconds = frames / sampleRate;
    if (!(blockSeconds > 0)) return;
    load_.add(workSeconds, blockSeconds);
    sinceLoadSent_ += blockSeconds;
    if (out == nullptr) return;
    const bool all = !sent_;
    if ((all || voices != sentVoices_) && send(out, MeterId::Voices, voicesToNormalized(voices)))
      sentVoices_ = voices;
    if ((all || steals != sentSteals_) && send(out, MeterId::Steals, stealsToNormalized(steals)))
      sentSteals_ = steals;
    const double shownLoad = std::round(loadToNormalized(load_.load()) * 1000.0) / 1000.0;
    if ((all || (sinceLoadSent_ >= kLoadIntervalSeconds && shownLoad != sentLoad_)) &&
        send(out, MeterId::Load, shownLoad)) {
      sentLoad_ = shownLoad;
      sinceLoadSent_ = 0;
    }
    sent_ = true;
  }

  double load() const { return load_.load(); }

 private:
  static constexpr double kLoadIntervalSeconds = 0.04;

  // A point at the block's start; false when the host's list or queue is full.
  static bool send(Steinberg::Vst::IParameterChanges* out, int32_t id, double value) {
    Steinberg::int32 queueIndex = 0;
    Steinberg::int32 pointIndex = 0;
    Steinberg::Vst::IParamValueQueue* queue =
        out->addParameterData(static_cast<Steinberg::Vst::ParamID>(id), queueIndex);
    return queue != nullptr && queue->addPoint(0, value, pointIndex) == Steinberg::kResultOk;
  }

  LoadFollower load_;
  double sinceLoadSent_ = 0.0;
  double sentLoad_ = 0.0;
  int32_t sentVoices_ = 0;
  uint32_t sentSteals_ = 0;
  bool sent_ = false;
};

}  // namespace Tindral
