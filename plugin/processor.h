// Processor: the audio half of the plug-in. Owns the engine, turns the host's parameter
// changes and note events into engine calls, renders into the host's output buffers and
// writes and reads the component state stream (version, count, id/value pairs).
//
// Threads:
// - audio thread: process only. It alone touches the engine while the processor is active.
// - control thread: initialize, terminate, bus and setup calls, setActive, getState and
//   setState. While the processor is inactive these may touch the engine directly; while
//   it is active, setState hands the restored values over through the pending-state slot
//   below, which process applies at the start of its next block. The audio thread never
//   waits for the slot; the control thread waits only while a block copies it out.
// The normalized values are atomics, so getState on the control thread always reads whole
// values, including those still waiting in the slot.
// The tuning is a setting of the instance, kept with the component state but not with the
// sound's parameters: the control thread builds its table and hands it to the audio thread
// through a TuningSlot; process takes it at the start of a block.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/tuning_slot.h"
#include "model/params.h"
#include "model/tuning.h"
#include "plugin/component_state.h"
#include "plugin/parameter_curves.h"
#include "sdk/audio_effect.h"

namespace Tindral {

class Processor : public sdk::AudioEffect {
 public:
  Processor();

  // Creation function for the class factory: a new processor with one reference, as its
  // IAudioProcessor, or null when memory runs out.
  static Steinberg::FUnknown* createInstance(void* context);

  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                   Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;

  // A tuning message (tuning_message.h) sets the tuning; others go to the base.
  Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

  // The stored normalized value of a parameter id (0..68); safe on any thread.
  double normalizedValue(int32_t id) const { return normalized_[id].load(std::memory_order_relaxed); }

  // Control thread. Makes `tuning` the instance's tuning (the engine plays it from the next
  // block's note-ons); false with a one-line reason, and nothing changed, when its texts
  // are refused. An empty scale text is the standard tuning.
  bool setTuning(const TuningSource& tuning, std::string& error);
  // Control thread. The tuning as set or restored, and the name to show for it.
  const TuningSource& tuning() const { return tuning_; }
  std::string tuningName() const { return tuning_.shownName(); }

 private:
  // Slot states of the hand-over. Control thread: Empty/Ready -> Writing -> Ready.
  // Audio thread: Ready -> Applying -> Empty.
  enum SlotState : uint32_t { kSlotEmpty, kSlotWriting, kSlotReady, kSlotApplying };

  void applyState(const ComponentStateValues& decoded);  // control thread
  void handOver(const ComponentStateValues& decoded);    // control thread, while active
  // Applies a handed-over state if one is ready; never waits. The thread that owns the
  // engine at that moment (the audio thread, or the control thread when deactivating).
  void takePendingState();
  // Stores a normalized value and gives the engine the plain value of it.
  void setParameter(int32_t id, double normalized);
  // Renders frames [from, to) into the two arrays, or into scratch memory when the host
  // gave no usable output buffers, so that the sound's timeline runs on either way.
  void renderRange(float* left, float* right, int32_t from, int32_t to);

  // Gives the engine a tuning the control thread handed over, if there is one; never waits.
  void takePendingTuning();

  Engine engine_;
  std::array<std::atomic<double>, kParamCount> normalized_;
  ParameterCurves curves_;  // the block's automation; audio thread

  TuningSource tuning_;      // control thread: what getState stores
  TuningSlot tuningSlot_;    // control thread -> audio thread
  TuningTable tuningTaken_;  // audio thread: scratch for the slot's copy

  ComponentStateValues pending_;
  std::atomic<uint32_t> slot_{kSlotEmpty};
  std::atomic<bool> active_{false};

  static constexpr int32_t kScratchFrames = 256;
  std::array<float, kScratchFrames> scratchLeft_{};
  std::array<float, kScratchFrames> scratchRight_{};
};

}  // namespace Tindral
