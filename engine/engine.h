// The synthesizer engine: parameter store, a pool of 16 voices, Heat, effects, master
// volume with output clipper, and the idle detector. Not internally synchronised: one
// thread at a time (the audio thread while playing). render, noteOn, noteOff, setParam
// and reset never allocate, lock or throw; buffers are sized in setSampleRate only.
#pragma once

#include <cstdint>

#include "engine/effects.h"
#include "engine/heat.h"
#include "engine/master_volume.h"
#include "engine/rng.h"
#include "engine/voice.h"
#include "model/params.h"
#include "model/tuning.h"

namespace Tindral {

class Engine {
 public:
  Engine();

  void setSampleRate(double sampleRate);
  void setParam(int32_t id, double plain);
  void noteOn(int32_t note, float velocity, int32_t noteId);
  void noteOff(int32_t note, int32_t noteId);
  // Writes `frames` new samples into both arrays (overwriting them).
  void render(float* left, float* right, int32_t frames);
  void reset();
  bool isIdle() const;
  // The pitch each key plays from the next note-on on (sounding notes keep theirs); keys the
  // table leaves unmapped start no note. Copies the table: allocates nothing, so the audio
  // thread may call it (with a table another thread built, see tuning_slot.h).
  void setTuning(const TuningTable& tuning) { tuning_ = tuning; }
  const TuningTable& tuning() const { return tuning_; }

  // The stored plain value; 0 for an id outside 0..68.
  double param(int32_t id) const {
    return static_cast<uint32_t>(id) < static_cast<uint32_t>(kParamCount) ? params_[id] : 0.0;
  }
  double sampleRate() const { return sampleRate_; }
  // Read-only view of pool entry i (0..15), for tests and displays.
  const Voice& voice(int32_t i) const { return voices_[i]; }

 private:
  // Releases both envelopes of a voice (note-off, pedal up).
  static void releaseVoice(Voice& v);

  PlainValues params_{};
  double sampleRate_ = 44100.0;
  VoicePool voices_{};
  uint32_t noteCounter_ = 0;     // stamps voices for oldest-note stealing
  double lastNotePitch_ = -1.0;  // where the next glide starts; negative: no note yet
  Rng rng_;
  MasterVolume master_;
  Effects effects_;
  Heat heat_;
  float idleTime_ = 0.0f;  // seconds of silence with no active voice
  TuningTable tuning_;     // standard until set
};

}  // namespace Tindral
