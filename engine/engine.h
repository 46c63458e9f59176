// The synthesizer engine: parameter store, a pool of 16 voices, Heat, effects, master
// volume with output clipper, and the idle detector. Not internally synchronised: one
// thread at a time (the audio thread while playing). render, noteOn, noteOff, setParam
// and reset never allocate, lock or throw; buffers are sized in setSampleRate only.
#pragma once

#include <array>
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
  void noteOn(int32_t note, float velocity, int32_t noteId) { noteOn(note, velocity, noteId, 0); }
  // A note on a MIDI channel (0..15): it starts with the channel's bend, pressure and slide.
  void noteOn(int32_t note, float velocity, int32_t noteId, int32_t channel);
  void noteOff(int32_t note, int32_t noteId) { noteOff(note, noteId, -1); }
  // Without a note id, a note-off on a member channel (1..15) ends that note of its own
  // channel only (two channels may hold the same note), and a note left on channel 0
  // (started before MPE was on); channel -1 ends the note wherever it plays.
  void noteOff(int32_t note, int32_t noteId, int32_t channel);
  // Writes `frames` new samples into both arrays (overwriting them).
  void render(float* left, float* right, int32_t frames);
  void reset();
  bool isIdle() const;
  // The pitch each key plays from the next note-on on (sounding notes keep theirs); keys the
  // table leaves unmapped start no note. Copies the table: allocates nothing, so the audio
  // thread may call it (with a table another thread built, see tuning_slot.h).
  void setTuning(const TuningTable& tuning) { tuning_ = tuning; }
  const TuningTable& tuning() const { return tuning_; }

  // Per-note expression. A channel's (0..15) bend (-1..1, times the per-note bend range),
  // pressure (0..1) and slide (-1..1, 0 at the centre) move the sounding notes of that
  // channel and are where its next note starts; the front end decides which channels are
  // MPE member channels. Values outside their ranges are clamped, NaN counts as neutral.
  void setChannelBend(int32_t channel, double bend);
  void setChannelPressure(int32_t channel, double pressure);
  void setChannelSlide(int32_t channel, double slide);
  // Semitones of a member channel's full bend (48 unless set; 0..96).
  void setPerNoteBendRange(double semitones);
  // The host's note expression for the voice playing `noteId` (see VoiceExpression for
  // the units); nothing when no voice plays it.
  void setNoteExpression(int32_t noteId, NoteExpression kind, double value);
  // Every channel's values back to neutral (the voices keep theirs until their next note).
  void resetChannels();

  // The stored plain value; 0 for an id outside 0..71.
  double param(int32_t id) const {
    return static_cast<uint32_t>(id) < static_cast<uint32_t>(kParamCount) ? params_[id] : 0.0;
  }
  double sampleRate() const { return sampleRate_; }
  // Read-only view of pool entry i (0..15), for tests and displays.
  const Voice& voice(int32_t i) const { return voices_[i]; }
  // How many voices sound now (0..16), and how many note-ons have taken a sounding voice
  // since the engine was made (wrapping): what the meters show.
  int32_t soundingVoices() const;
  uint32_t voiceSteals() const { return steals_; }

 private:
  // Releases both envelopes of a voice (note-off, pedal up).
  static void releaseVoice(Voice& v);

  PlainValues params_{};
  double sampleRate_ = 44100.0;
  VoicePool voices_{};
  uint32_t noteCounter_ = 0;     // stamps voices for oldest-note stealing
  uint32_t steals_ = 0;          // note-ons that found no free voice
  double lastNotePitch_ = -1.0;  // where the next glide starts; negative: no note yet
  Rng rng_;
  MasterVolume master_;
  Effects effects_;
  Heat heat_;
  float idleTime_ = 0.0f;  // seconds of silence with no active voice
  TuningTable tuning_;     // standard until set

  struct ChannelExpression {
    double bend = 0.0;  // -1..1
    double pressure = 0.0;
    double slide = 0.0;
  };
  static constexpr int32_t kChannels = 16;
  std::array<ChannelExpression, kChannels> channels_{};
  double perNoteBendRange_ = 48.0;
};

}  // namespace Tindral
