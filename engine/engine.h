// The synthesizer engine: parameter store, a pool of 16 voices, Heat, effects, master
// volume with output clipper, and the idle detector. Not internally synchronised: one
// thread at a time (the audio thread while playing). render, noteOn, noteOff, setParam
// and reset never allocate, lock or throw; buffers are sized in setSampleRate only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/effects.h"
#include "engine/heat.h"
#include "model/params.h"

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

  double param(int32_t id) const { return params_[id]; }
  double sampleRate() const { return sampleRate_; }

 private:
  std::array<double, kParamCount> params_{};
  double sampleRate_ = 44100.0;
  Effects effects_;
  Heat heat_;
  // Voices, note counter, last note pitch, Rng, master gain and idle time follow.
};

}  // namespace Tindral
