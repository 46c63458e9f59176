// A small LV2 host for the tests, on lilv as jalv and Ardour stand on it: the built bundle
// copied into an LV2 folder of a scratch home (the installed layout), a world that scans
// it beside the system's LV2 vocabularies, and instances with their ports connected, MIDI
// through the atom port, presets and states as a host applies and saves them.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/host/plugin_host.h"
#include "tests/support/urid_map.h"

namespace Tindral::test {

// Build folder's Tindral.lv2 (TINDRAL_BUILD_DIR, else the folder the tests were configured in).
std::string lv2BundlePath();

// One MIDI channel message at an absolute frame of a render.
struct MidiAt {
  int64_t frame;
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
};

// The bundle installed into <scratch>/.lv2/Tindral.lv2 and a lilv world over it and the
// system's LV2 vocabularies.
class Lv2World {
 public:
  Lv2World();
  ~Lv2World();
  Lv2World(const Lv2World&) = delete;
  Lv2World& operator=(const Lv2World&) = delete;

  LilvWorld* world() const { return world_; }
  const LilvPlugin* plugin() const { return plugin_; }  // null when not found
  const std::filesystem::path& lv2Folder() const { return lv2Folder_; }
  LilvNode* uri(const char* text) const { return lilv_new_uri(world_, text); }
  UridMap& urids() { return urids_; }

 private:
  std::filesystem::path home_;
  std::filesystem::path lv2Folder_;
  LilvWorld* world_ = nullptr;
  const LilvPlugin* plugin_ = nullptr;
  UridMap urids_;
};

class Lv2Instance {
 public:
  // Instantiated with urid:map (and unmap) and a worker at the rate, the ports at their
  // defaults and connected, activated. The worker's jobs run after each run, on the
  // calling thread, as a host's worker thread would run them meanwhile.
  Lv2Instance(Lv2World& world, double sampleRate, uint32_t maxBlock = 4096);
  ~Lv2Instance();
  Lv2Instance(const Lv2Instance&) = delete;
  Lv2Instance& operator=(const Lv2Instance&) = delete;

  bool valid() const { return instance_ != nullptr; }
  LilvInstance* instance() const { return instance_; }

  // Renders `frames` in blocks of `block` (at most maxBlock), each block's MIDI messages
  // in the atom sequence at their frames within it.
  Stereo render(int64_t frames, int32_t block, const std::vector<MidiAt>& midi = {});
  // One run of `frames` with the given messages at frames within the block.
  void run(uint32_t frames, const std::vector<MidiAt>& midi, float* left, float* right);

  // An atom (a UI's atom:eventTransfer write) into the control input at frame 0 of the next
  // run, before that run's MIDI, as a host delivers a UI's writes.
  void sendAtom(const void* atom, uint32_t size);
  void sendMessage(const LV2_Atom* atom) {
    sendAtom(atom, static_cast<uint32_t>(sizeof(LV2_Atom) + atom->size));
  }
  // Told of every event the plug-in writes to its notify port, after each run.
  std::function<void(const LV2_Atom* atom)> onNotify;
  // The events the last run wrote to the notify port; valid until the next run.
  std::vector<const LV2_Atom*> notified() const;

  // A control port's value by symbol (what the host holds), and setting it.
  float port(const std::string& symbol) const;
  void setPort(const std::string& symbol, float value);

  // Applies a preset as a host's preset menu does (lilv_state_restore); false when the
  // world has no such preset.
  bool loadPreset(const std::string& presetUri);
  // The instance's state as a host saves it into its session (Turtle text), and restoring
  // such a text.
  std::string saveState();
  bool restoreState(const std::string& text);

 private:
  Lv2World& world_;
  LilvInstance* instance_ = nullptr;
  uint32_t maxBlock_;
  std::map<std::string, uint32_t> portIndex_;
  std::vector<float> controls_;  // by port index; only control ports are used
  std::vector<uint64_t> atomBuffer_;
  std::vector<uint64_t> notifyBuffer_;
  std::vector<std::vector<uint8_t>> pendingAtoms_;
  std::vector<std::vector<uint8_t>> pendingWork_;
  LV2_Worker_Schedule schedule_{};
  LV2_Feature scheduleFeature_{};
  LV2_Atom_Forge forge_{};  // set up once: its set-up maps every atom type
  LV2_URID frameTime_ = 0, midiEvent_ = 0;
  std::vector<float> left_, right_;
  LV2_Feature mapFeature_{}, unmapFeature_{};
  const LV2_Feature* features_[4] = {};
};

}  // namespace Tindral::test
