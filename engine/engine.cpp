// The engine's entry points: parameter store, voice allocation and stealing, note-off and
// sustain pedal, and the render pipeline (voices in 16-frame chunks, Heat, effects,
// master volume and clipper, idle detector).
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/wavetable_bank.h"

namespace Tindral {

namespace {
// Above this much continuous silence the engine reports itself idle.
constexpr double kIdleSeconds = 4.0;
constexpr double kMaxSampleRate = 4.0e6;
}  // namespace

Engine::Engine() {
  for (int32_t i = 0; i < kParamCount; ++i) params_[i] = kParamSpecs[i].defaultValue;
  WavetableBank::instance();  // the first engine of the process builds the bank
  effects_.prepare(sampleRate_);
}

void Engine::setSampleRate(double sampleRate) {
  // Every stage divides by the rate; a rate that is not a positive number would fill the
  // voices with NaN and size the effect buffers from garbage, so it is not taken.
  // Rates above a few MHz are not audio and would size the delay memory beyond reason.
  if (!(sampleRate > 0.0) || !(sampleRate <= kMaxSampleRate)) return;
  sampleRate_ = sampleRate;
  effects_.prepare(sampleRate);
}

void Engine::releaseVoice(Voice& v) {
  v.amp.release();
  v.mod.release();
}

void Engine::setParam(int32_t id, double plain) {
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kParamCount)) return;
  params_[id] = plain;
  if (id == ParamId::SustainPedal && plain < 0.5) {
    // Pedal up: notes released while it was down now release. Held keys are unaffected
    // because they were never marked sustained.
    for (Voice& v : voices_) {
      if (v.active && v.sustained) {
        v.sustained = false;
        releaseVoice(v);
      }
    }
  }
}

void Engine::noteOn(int32_t note, float velocity, int32_t noteId) {
  // The standard tuning plays the note number itself, whatever it is; a table tuning plays
  // its keys' pitches and keeps the keys it leaves unmapped silent (no voice is taken).
  double pitch = static_cast<double>(note);
  if (!tuning_.standard) {
    if (static_cast<uint32_t>(note) >= static_cast<uint32_t>(kTuningKeys) || !tuning_.mapped[note]) return;
    pitch = tuning_.pitch[note];
  }
  // A free voice first; else the quietest releasing voice; else the oldest note.
  Voice* chosen = nullptr;
  for (Voice& v : voices_) {
    if (!v.active) {
      chosen = &v;
      break;
    }
  }
  const bool stolen = chosen == nullptr;
  if (stolen) {
    for (Voice& v : voices_) {
      if (v.amp.stage == Envelope::Release && (chosen == nullptr || v.amp.level < chosen->amp.level))
        chosen = &v;
    }
  }
  if (chosen == nullptr) {
    chosen = &voices_[0];
    for (Voice& v : voices_) {
      if (v.orderStamp < chosen->orderStamp) chosen = &v;
    }
  }

  Voice& v = *chosen;
  v.velocity = velocity;
  v.active = true;
  v.gate = true;
  v.sustained = false;
  v.note = note;
  v.noteId = noteId;
  v.orderStamp = ++noteCounter_;
  v.targetPitch = pitch;
  v.keyPitch = pitch;
  // Glide runs from the most recently started note, whichever voice played it.
  v.currentPitch = params_[ParamId::Glide] > kGlideOff && lastNotePitch_ >= 0.0 ? lastNotePitch_ : pitch;
  lastNotePitch_ = pitch;
  // Random unison phases (copy 0 always starts at 0), all 16 whatever the copy counts.
  v.phasesA[0] = 0.0;
  for (int32_t i = 1; i < Voice::kCopies; ++i) v.phasesA[i] = rng_.unit();
  v.phasesB[0] = 0.0;
  for (int32_t i = 1; i < Voice::kCopies; ++i) v.phasesB[i] = rng_.unit();
  v.subPhase = 0.0;
  v.lfoPhase = 0.0;
  v.lfoHeld = rng_.bipolar();
  if (stolen) {
    // The new attack continues from the old note's level and the filter keeps ringing,
    // so a steal does not click.
    v.amp.stage = Envelope::Attack;
    v.mod.stage = Envelope::Attack;
  } else {
    v.amp = Envelope{Envelope::Attack, 0.0f};
    v.mod = Envelope{Envelope::Attack, 0.0f};
    for (Svf& s : v.filter) s.clear();
  }
}

void Engine::noteOff(int32_t note, int32_t noteId) {
  const bool pedalDown = !(params_[ParamId::SustainPedal] < 0.5);
  for (Voice& v : voices_) {
    if (!v.active || !v.gate) continue;
    // A host note id identifies the note by itself; without one the note number does.
    const bool matches = noteId == -1 ? v.note == note : v.noteId == noteId;
    if (!matches) continue;
    v.gate = false;
    if (pedalDown) {
      v.sustained = true;
    } else {
      releaseVoice(v);
    }
  }
}

void Engine::render(float* left, float* right, int32_t frames) {
  if (frames <= 0) return;
  const auto isActive = [](const Voice& v) { return v.active; };
  if (std::any_of(voices_.begin(), voices_.end(), isActive)) {
    // No voice starts inside a block, so the settings are read once for all its chunks.
    const VoiceSettings settings(params_, sampleRate_);
    for (int32_t done = 0; done < frames; done += kChunkFrames) {
      const int32_t n = std::min(kChunkFrames, frames - done);
      renderVoiceChunk(voices_, rng_, settings, left + done, right + done, n);
    }
  } else {
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
  }
  heat_.process(left, right, frames, HeatSettings::fromParams(params_), sampleRate_);
  effects_.process(left, right, frames, EffectsSettings::fromParams(params_));
  const float peak = master_.process(left, right, frames, params_[ParamId::Volume]);

  const bool anyActive = std::any_of(voices_.begin(), voices_.end(), isActive);
  if (anyActive || peak >= 1e-5) {
    idleTime_ = 0.0f;
  } else {
    idleTime_ += static_cast<float>(frames / sampleRate_);
  }
}

void Engine::reset() {
  // Phases, the mod envelope and the filter are reinitialised by the next note-on.
  for (Voice& v : voices_) {
    v.active = false;
    v.amp.stage = Envelope::Idle;
    v.amp.level = 0.0f;
  }
  effects_.clear();
  heat_.clear();
}

bool Engine::isIdle() const {
  return idleTime_ > kIdleSeconds;
}

}  // namespace Tindral
