// Lv2Synth: one instance of Tindral.lv2's DSP. Owns the engine, reads the control ports
// at the start of each run, renders between the MIDI events of the atom input at their
// frames, and saves and restores through the host what the ports do not hold: the preset
// name, the state's version, the three performance controls and the playing settings (MPE,
// the per-note bend range, the tuning's name and texts).
//
// The editor speaks to the DSP in patch messages on the atom input: it names the sound
// (preset_name_message.h), sets the playing settings (playing_messages.h), and asks for all
// of them with one patch:Get when it opens. The DSP answers on its one notify port, in one
// sequence per run: the sound's name after each restore and on a Get; a playing setting
// whenever what the engine plays changed (the UI's own change, an MPE zone message, a
// restored state) and on a Get. A tuning file is read and its table built by the host's
// worker (work: never the audio thread), which hands the table to run through a slot.
//
// Threads, as LV2 classes them:
// - audio thread: run only. It alone touches the engine.
// - instantiation class (never alongside run or each other): construction, connect,
//   activate, deactivate, restore. restore still hands the performance values to run
//   through a slot, so a host that restores during playback cannot tear them.
// - save: may run alongside run; reads only the name slot, atomics and (under tuningLock_,
//   which only the worker, restore and save take) the tuning's texts.
// - work: the host's worker thread, alongside run.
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
#include <lv2/worker/worker.h>

#include <mutex>

#include "engine/engine.h"
#include "engine/hand_over_slot.h"
#include "lv2/playing_messages.h"
#include "lv2/port_layout.h"
#include "lv2/preset_name_message.h"
#include "lv2/preset_name_slot.h"
#include "model/params.h"
#include "model/rpn_parser.h"
#include "model/tuning.h"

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
    LV2_URID atomBool, tuningScale, tuningKeyboardMap;
  };

  // schedule: the host's worker, or null (then tuning files are not taken).
  Lv2Synth(double sampleRate, const LV2_URID_Map& map, const LV2_Worker_Schedule* schedule);

  void connect(uint32_t port, void* data);
  void activate();
  void deactivate();
  // Audio thread: allocates nothing, takes no lock, never waits.
  void run(uint32_t frames);

  LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
  LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);
  // Worker thread: reads the tuning file a message named (its path, null-terminated) and
  // hands its table to run. A file that is refused changes nothing.
  LV2_Worker_Status work(uint32_t size, const void* data);

  // The MPE setting as last played or restored (any thread).
  bool mpeOn() const { return mpeOnShared_.load(std::memory_order_relaxed); }
  double perNoteBendRange() const { return rangeShared_.load(std::memory_order_relaxed); }

  std::string presetName() const { return presetName_.read(); }
  // The engine's plain value of a parameter id (tests; the audio thread's view).
  double engineValue(int32_t id) const { return engine_.param(id); }

 private:
  void applyControlPorts();
  // One MIDI message: MPE member channels play their own notes, bend, pressure and slide;
  // the zone's RPN messages change the setting; everything else as without MPE.
  void applyMidi(const uint8_t* message, uint32_t size);
  // A patch message from the UI (`available` bytes, header included): the sound's name,
  // a playing setting or a Get; anything else is ignored.
  void applyPatchMessage(const LV2_Atom* atom, uint32_t available);
  void applyPlayingMessage(const LV2_Atom* atom);
  // A Get: the next runs tell the name and every playing setting.
  void tellEverything();
  void setMpe(bool on, int32_t members);
  void setPerNoteBendRange(double range);
  // The tuning to run (any thread but the audio thread; tuningLock_ held).
  void offerTuning(const TuningSource& source, const TuningTable& table);
  void applyPerformance(const PerformanceValues& values);
  // restore's part for the playing settings.
  void restorePlaying(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);
  void publishPerformance();
  // Renders frames [from, to), into scratch memory where an output is not connected.
  void renderRange(uint32_t from, uint32_t to);
  // Writes the notify port's sequence for this run: the name when it is to be told, then
  // what changed of the playing settings (all of them when asked).
  void writeNotify();

  Engine engine_;
  Urids urids_{};
  ControlPorts controls_;

  const LV2_Atom_Sequence* midiIn_ = nullptr;
  LV2_Atom_Sequence* notify_ = nullptr;
  LV2_Atom_Forge forge_{};  // set up once, as its set-up maps URIs; run alone writes with it
  PresetNameUrids nameUrids_{};
  float* outLeft_ = nullptr;
  float* outRight_ = nullptr;
  std::array<const float*, kParamCount> controlIn_{};
  // The bits of each control port's value as last applied; the first run applies all.
  std::array<uint32_t, kParamCount> appliedBits_{};
  bool portsApplied_ = false;

  HandOverSlot<PerformanceValues> pendingPerformance_;

  PlayingUrids playingUrids_;
  const LV2_Worker_Schedule* schedule_;
  // Audio thread: the MPE setting played, the RPN selections, what the UI was last told.
  RpnParser rpn_;
  bool mpeOn_ = false;
  int32_t members_ = 15;
  double range_ = 48.0;
  bool sentOn_ = false;
  double sentRange_ = 48.0;
  // Owed to the UI (a Get, a new tuning); all of them at the start.
  bool tellMpe_ = true, tellRange_ = true, tellTuning_ = true;
  std::atomic<bool> mpeOnShared_{false};
  std::atomic<double> rangeShared_{48.0};
  struct MpeValues {
    bool on;
    double range;
  };
  HandOverSlot<MpeValues> pendingMpe_;
  // A tuning's table and the name to show (cut to fit), from the worker or restore.
  struct TuningHandOver {
    TuningTable table;
    std::array<char, 256> name{};
  };
  HandOverSlot<TuningHandOver> pendingTuning_;
  std::array<char, 256> tuningName_{};                // audio thread: the name of the tuning played
  std::mutex tuningLock_;                             // never taken by the audio thread
  TuningSource tuning_;                               // what save writes
  std::array<std::atomic<double>, 3> performance_{};  // what save writes
  PresetNameSlot presetName_{"Init"};
  // Set by restore and by the UI's Get; the next run with the notify port connected tells.
  std::atomic<bool> nameToTell_{false};

  static constexpr uint32_t kScratchFrames = 256;
  std::array<float, kScratchFrames> scratchLeft_{};
  std::array<float, kScratchFrames> scratchRight_{};
};

}  // namespace Tindral::lv2
