// The four-stage envelope: linear attack, exponential decay towards the sustain level,
// sustain, exponential release. Stepped once per frame in float.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tindral {

struct EnvelopeCoefficients {
  float attackIncrement = 1.0f;
  float decayFactor = 0.0f;
  float sustain = 0.0f;
  float releaseFactor = 0.0f;

  // Times in seconds, sustain 0..1; computed once per chunk.
  static EnvelopeCoefficients compute(double sampleRate, double attack, double decay, double sustain,
                                      double release) {
    EnvelopeCoefficients c;
    c.attackIncrement = static_cast<float>(1.0 / std::max(sampleRate * attack, 1.0));
    c.decayFactor = static_cast<float>(std::exp(-5.0 / std::max(sampleRate * decay, 1.0)));
    c.sustain = static_cast<float>(sustain);
    c.releaseFactor = static_cast<float>(std::exp(-5.0 / std::max(sampleRate * release, 1.0)));
    return c;
  }
};

struct Envelope {
  enum Stage : int32_t { Idle = 0, Attack = 1, Decay = 2, Sustain = 3, Release = 4 };

  int32_t stage = Idle;
  float level = 0.0f;

  // Release unless already idle (note-off, pedal up).
  void release() {
    if (stage != Idle) stage = Release;
  }

  float step(const EnvelopeCoefficients& c) {
    switch (stage) {
      case Attack:
        level = level + c.attackIncrement;
        if (level >= 1.0f) {
          level = 1.0f;
          stage = Decay;
        }
        break;
      case Decay: {
        const float d = (level - c.sustain) * c.decayFactor;
        level = d + c.sustain;
        if (d < 0.0001f) {
          level = c.sustain;
          stage = Sustain;
        }
        break;
      }
      case Sustain:
        level = c.sustain;
        break;
      case Release:
        level = level * c.releaseFactor;
        if (level < 0.00001f) {
          stage = Idle;
          level = 0.0f;
        }
        break;
      default:
        break;
    }
    return level;
  }

  // n steps at once, each level into levels[f] when levels is not null: the same values as
  // n calls of step, with each stage's steps in a loop of their own (no switch per frame,
  // and a held sustain or an ended envelope costs nothing per frame).
  void run(const EnvelopeCoefficients& c, float* levels, int32_t n) {
    int32_t f = 0;
    while (f < n) {
      switch (stage) {
        case Attack:
          for (; f < n && stage == Attack; ++f) {
            level = level + c.attackIncrement;
            if (level >= 1.0f) {
              level = 1.0f;
              stage = Decay;
            }
            if (levels != nullptr) levels[f] = level;
          }
          break;
        case Decay:
          for (; f < n && stage == Decay; ++f) {
            const float d = (level - c.sustain) * c.decayFactor;
            level = d + c.sustain;
            if (d < 0.0001f) {
              level = c.sustain;
              stage = Sustain;
            }
            if (levels != nullptr) levels[f] = level;
          }
          break;
        case Sustain:
          level = c.sustain;
          if (levels != nullptr) std::fill(levels + f, levels + n, level);
          f = n;
          break;
        case Release:
          for (; f < n && stage == Release; ++f) {
            level = level * c.releaseFactor;
            if (level < 0.00001f) {
              stage = Idle;
              level = 0.0f;
            }
            if (levels != nullptr) levels[f] = level;
          }
          break;
        default:
          if (levels != nullptr) std::fill(levels + f, levels + n, level);
          f = n;
          break;
      }
    }
  }
};

}  // namespace Tindral
