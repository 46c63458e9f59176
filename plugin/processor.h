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
// The meters (sounding voices, audio load, voice steals) are measured by process, one
// clock read at its start and one at its end, and leave as output parameter changes
// (plugin/meter_output.h); nothing of them is shared with the control thread.
//
// MPE (mpe_setting.h) is a setting of the instance too: atomics that the control thread
// (the message, setState) and the audio thread (the zone's configuration message) both set.
// The host hands each member channel's bend, pressure and slide over as hidden parameters
// (midi_channel_params.h); process gives them to that channel's notes. The RPN messages
// arrive the same way: the zone message and RPN 0 change the setting on the audio thread,
// which reports what it plays to the controller as output parameters (MpeOutputId).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/tuning_slot.h"
#include "model/params.h"
#include "model/rpn_parser.h"
#include "model/tuning.h"
#include "plugin/component_state.h"
#include "plugin/meter_output.h"
#include "plugin/mpe_setting.h"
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

  // A tuning message (tuning_message.h) sets the tuning, an MPE message (mpe_setting.h) the
  // MPE setting; others go to the base.
  Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

  // The stored normalized value of a parameter id (0..71); safe on any thread.
  double normalizedValue(int32_t id) const { return normalized_[id].load(std::memory_order_relaxed); }

  // Control thread. Makes `tuning` the instance's tuning (the engine plays it from the next
  // block's note-ons); false with a one-line reason, and nothing changed, when its texts
  // are refused. An empty scale text is the standard tuning.
  bool setTuning(const TuningSource& tuning, std::string& error);
  // Control thread. The tuning as set or restored, and the name to show for it.
  const TuningSource& tuning() const { return tuning_; }
  std::string tuningName() const { return tuning_.shownName(); }
  // Any thread. The MPE setting as last set, restored or changed by a zone message.
  MpeSetting mpeSetting() const;
  // Control thread.
  void setMpeSetting(const MpeSetting& setting);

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
  // Audio thread, at a block's start: the block's last values of the hidden MIDI channel
  // parameters to the engine (per-note values glide there), the RPN messages of the master
  // channel, and the MPE setting's changes.
  void applyMidiChannels(Steinberg::Vst::IParameterChanges* changes, Steinberg::Vst::IParameterChanges* out);
  // Audio thread: the block's RPN points of every channel in the order they were sent.
  void applyRpnPoints(Steinberg::Vst::IParameterChanges* changes, Steinberg::Vst::IParameterChanges* out);
  // Audio thread: the MPE setting as played, to the controller when it changed.
  void reportMpe(Steinberg::Vst::IParameterChanges* out);
  bool isMember(int32_t channel) const;  // audio thread

  Engine engine_;
  std::array<std::atomic<double>, kParamCount> normalized_;
  ParameterCurves curves_;  // the block's automation; audio thread
  MeterOutput meters_;      // audio thread (restarted by setActive while not processing)

  TuningSource tuning_;      // control thread: what getState stores
  TuningSlot tuningSlot_;    // control thread -> audio thread
  TuningTable tuningTaken_;  // audio thread: scratch for the slot's copy

  std::atomic<bool> mpeOn_{false};
  std::atomic<int32_t> mpeMembers_{15};
  std::atomic<double> perNoteBendRange_{MpeSetting::kDefaultPerNoteBendRange};
  // Audio thread: what the engine was last given, and the master channel's RPN selection.
  bool mpeApplied_ = false;
  double perNoteBendRangeApplied_ = MpeSetting::kDefaultPerNoteBendRange;
  RpnParser rpn_;
  // What the controller was last told of the setting; reported afresh after activation.
  bool mpeReported_ = false;
  bool mpeOnSent_ = false;
  double rangeSent_ = MpeSetting::kDefaultPerNoteBendRange;

  ComponentStateValues pending_;
  std::atomic<uint32_t> slot_{kSlotEmpty};
  std::atomic<bool> active_{false};

  static constexpr int32_t kScratchFrames = 256;
  std::array<float, kScratchFrames> scratchLeft_{};
  std::array<float, kScratchFrames> scratchRight_{};
};

}  // namespace Tindral
