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

void Engine::noteOn(int32_t note, float velocity, int32_t noteId, int32_t channel) {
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
    ++steals_;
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
  // A stolen voice drops the old note's expression; the new one starts where its channel is.
  v.channel = static_cast<uint32_t>(channel) < static_cast<uint32_t>(kChannels) ? channel : 0;
  v.expression = VoiceExpression{};
  const ChannelExpression& ch = channels_[static_cast<size_t>(v.channel)];
  // A member channel's note follows its channel from the start (its pressure too, before
  // any arrives); a note on channel 0 has none of its own until a message gives it some.
  if (v.channel != 0 || ch.bend != 0.0 || ch.pressure != 0.0 || ch.slide != 0.0) {
    v.expression.neutral = false;
    v.expression.channelBend = ch.bend * perNoteBendRange_;
    v.expression.bend.jump(v.expression.channelBend);
    v.expression.pressure.jump(ch.pressure);
    v.expression.slide.jump(ch.slide);
  }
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

void Engine::noteOff(int32_t note, int32_t noteId, int32_t channel) {
  const bool pedalDown = !(params_[ParamId::SustainPedal] < 0.5);
  for (Voice& v : voices_) {
    if (!v.active || !v.gate) continue;
    // A host note id identifies the note by itself; without one the note number does.
    const bool matches = noteId == -1
                             ? v.note == note && (channel <= 0 || v.channel == 0 || v.channel == channel)
                             : v.noteId == noteId;
    if (!matches) continue;
    v.gate = false;
    if (pedalDown) {
      v.sustained = true;
    } else {
      releaseVoice(v);
    }
  }
}

namespace {
// x held in lo..hi; NaN becomes `neutral`.
double held(double x, double lo, double hi, double neutral) {
  return x >= lo ? std::min(x, hi) : (x < lo ? lo : neutral);
}
}  // namespace

void Engine::setChannelBend(int32_t channel, double bend) {
  if (static_cast<uint32_t>(channel) >= static_cast<uint32_t>(kChannels)) return;
  channels_[static_cast<size_t>(channel)].bend = held(bend, -1.0, 1.0, 0.0);
  const double semitones = channels_[static_cast<size_t>(channel)].bend * perNoteBendRange_;
  for (Voice& v : voices_) {
    if (!v.active || v.channel != channel) continue;
    VoiceExpression& x = v.expression;
    x.neutral = false;
    x.channelBend = semitones;
    x.bend.target = x.channelBend + x.tuning;
  }
}

void Engine::setChannelPressure(int32_t channel, double pressure) {
  if (static_cast<uint32_t>(channel) >= static_cast<uint32_t>(kChannels)) return;
  channels_[static_cast<size_t>(channel)].pressure = held(pressure, 0.0, 1.0, 0.0);
  for (Voice& v : voices_) {
    if (!v.active || v.channel != channel) continue;
    v.expression.neutral = false;
    v.expression.pressure.target = channels_[static_cast<size_t>(channel)].pressure;
  }
}

void Engine::setChannelSlide(int32_t channel, double slide) {
  if (static_cast<uint32_t>(channel) >= static_cast<uint32_t>(kChannels)) return;
  channels_[static_cast<size_t>(channel)].slide = held(slide, -1.0, 1.0, 0.0);
  for (Voice& v : voices_) {
    if (!v.active || v.channel != channel) continue;
    v.expression.neutral = false;
    v.expression.slide.target = channels_[static_cast<size_t>(channel)].slide;
  }
}

void Engine::setPerNoteBendRange(double semitones) {
  perNoteBendRange_ = held(semitones, 0.0, 96.0, 48.0);
}

void Engine::resetChannels() {
  channels_.fill(ChannelExpression{});
}

void Engine::setNoteExpression(int32_t noteId, NoteExpression kind, double value) {
  if (noteId == -1) return;  // a note without an id has no expression of its own
  for (Voice& v : voices_) {
    if (!v.active || v.noteId != noteId) continue;
    VoiceExpression& x = v.expression;
    x.neutral = false;
    switch (kind) {
      case NoteExpression::Tuning:
        x.tuning = held(value, -120.0, 120.0, 0.0);
        x.bend.target = x.channelBend + x.tuning;
        break;
      case NoteExpression::Volume:
        x.volume.target = held(value, 0.0, 4.0, 1.0);
        break;
      case NoteExpression::Pan:
        x.pan.target = held(value, -1.0, 1.0, 0.0);
        break;
      case NoteExpression::Brightness:
        x.brightness.target = held(value, -1.0, 1.0, 0.0);
        break;
    }
  }
}

void Engine::render(float* left, float* right, int32_t frames) {
  if (frames <= 0) return;
  const auto isActive = [](const Voice& v) { return v.active; };
  if (std::any_of(voices_.begin(), voices_.end(), isActive)) {
    // No voice starts inside a block, so the settings are read once for all its chunks.
    const VoiceSettings settings(params_, sampleRate_);
    const bool anyExpressive = anyVoiceExpressive(voices_);
    for (int32_t done = 0; done < frames; done += kChunkFrames) {
      const int32_t n = std::min(kChunkFrames, frames - done);
      renderVoiceChunk(voices_, rng_, settings, left + done, right + done, n, anyExpressive);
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

int32_t Engine::soundingVoices() const {
  return static_cast<int32_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

bool Engine::isIdle() const {
  return idleTime_ > kIdleSeconds;
}

}  // namespace Tindral
