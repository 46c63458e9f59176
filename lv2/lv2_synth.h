// Lv2Synth: one instance of Tindral.lv2's DSP. Owns the engine, reads the control ports
// at the start of each run, renders between the MIDI events of the atom input at their
// frames, and saves and restores through the host what the ports do not hold: the preset
// name, the state's version and the three performance controls. The editor names the sound
// through patch messages on the atom input; the DSP tells it the name on its notify port.
//
// Threads, as LV2 classes them:
// - audio thread: run only. It alone touches the engine.
// - instantiation class (never alongside run or each other): construction, connect,
//   activate, deactivate, restore. restore still hands the performance values to run
//   through a slot, so a host that restores during playback cannot tear them.
// - save: may run alongside run; reads only the name slot and atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "engine/engine.h"
#include "engine/hand_over_slot.h"
#include "lv2/port_layout.h"
#include "lv2/preset_name_message.h"
#include "lv2/preset_name_slot.h"
#include "model/params.h"

namespace Tindral::lv2 {

class Lv2Synth {
 public:
  // The performance controls, in the order of kPerformanceIds.
  static constexpr std::array<int32_t, 3> kPerformanceIds = {ParamId::PitchBend, ParamId::ModWheel,
                                                             ParamId::SustainPedal};
  using PerformanceValues = std::array<double, 3>;

  // The URIDs the instance speaks, mapped once when it is made.
  struct Urids {
    LV2_URID atomSequence, atomFrameTime, atomInt, atomDouble, atomString, midiEvent;
    LV2_URID stateVersion, presetName, pitchBend, modWheel, sustainPedal;
  };

  Lv2Synth(double sampleRate, const LV2_URID_Map& map);

  void connect(uint32_t port, void* data);
  void activate();
  void deactivate();
  // Audio thread: allocates nothing, takes no lock, never waits.
  void run(uint32_t frames);

  LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
  LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  std::string presetName() const { return presetName_.read(); }
  // The engine's plain value of a parameter id (tests; the audio thread's view).
  double engineValue(int32_t id) const { return engine_.param(id); }

 private:
  void applyControlPorts();
  void applyPerformance(const PerformanceValues& values);
  void publishPerformance();
  // Renders frames [from, to), into scratch memory where an output is not connected.
  void renderRange(uint32_t from, uint32_t to);
  // A preset-name message from the UI; a Set names the sound, a Get asks to be told.
  void applyNameMessage(const LV2_Atom* atom, uint32_t available);
  // Writes the notify port's sequence for this run: the name when it is to be told.
  void writeNotify();

  Engine engine_;
  Urids urids_{};
  ControlPorts controls_;

  const LV2_Atom_Sequence* midiIn_ = nullptr;
  LV2_Atom_Sequence* notify_ = nullptr;
  PresetNameUrids nameUrids_{};
  LV2_Atom_Forge forge_{};  // set up once, as its set-up maps URIs
  float* outLeft_ = nullptr;
  float* outRight_ = nullptr;
  std::array<const float*, kParamCount> controlIn_{};
  // The bits of each control port's value as last applied; the first run applies all.
  std::array<uint32_t, kParamCount> appliedBits_{};
  bool portsApplied_ = false;

  HandOverSlot<PerformanceValues> pendingPerformance_;
  std::array<std::atomic<double>, 3> performance_{};  // what save writes
  PresetNameSlot presetName_{"Init"};
  // Set by restore and by the UI's Get; the next run with the notify port connected tells.
  std::atomic<bool> nameToTell_{false};

  static constexpr uint32_t kScratchFrames = 256;
  std::array<float, kScratchFrames> scratchLeft_{};
  std::array<float, kScratchFrames> scratchRight_{};
};

}  // namespace Tindral::lv2
