// A plain frame-by-frame voice renderer written straight from the voice rules, with one
// WavetableBank::read per copy and frame. The engine's renderer regroups this work copy by
// copy; tests run both on the same voices and require identical samples and states. Both
// use the engine's own tanh and sub sine, whose accuracy is tested on its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/fast_sin.h"
#include "engine/fast_tanh.h"
#include "engine/svf.h"
#include "engine/unison.h"
#include "engine/voice.h"
#include "engine/wavetable_bank.h"
#include "model/params.h"

namespace Tindral::testing {

// Renders one chunk of n frames, overwriting left and right with the sum of the active voices and
// advancing each voice's phases, filters and envelopes in place. Settings are worked out once,
// then pitch, LFO, cutoff and band levels once per voice and chunk, and last the samples frame by
// frame. Because of those per-chunk steps, a comparison needs the same chunk lengths, the same
// starting voices and an Rng in the same state. The order of random draws and of float operations
// is part of the result.
inline void referenceVoiceChunk(VoicePool& voices, Rng& rng, const double* p, double sr, float* left,
                                float* right, int32_t n) {
  const WavetableBank& bank = WavetableBank::instance();
  std::fill(left, left + n, 0.0f);
  std::fill(right, right + n, 0.0f);
  const double chunkTime = n / sr;
  const auto amp = EnvelopeCoefficients::compute(sr, p[ParamId::AmpAttack], p[ParamId::AmpDecay],
                                                 p[ParamId::AmpSustain], p[ParamId::AmpRelease]);
  const auto mod = EnvelopeCoefficients::compute(sr, p[ParamId::ModAttack], p[ParamId::ModDecay],
                                                 p[ParamId::ModSustain], p[ParamId::ModRelease]);
  struct Osc {
    bool on;
    int32_t table;
    float level, position;
    double offset;
    UnisonTable u;
  };
  // first: the oscillator's On id; its other rows follow in oscillator A's order.
  auto osc = [&](int32_t first) {
    // Reaches B's value through A's id, as in OscBOn + (OscALevel - OscAOn), which holds only
    // while both oscillators list their parameters in the same order.
    const auto row = [&](int32_t rowOfA) { return p[first + rowOfA - ParamId::OscAOn]; };
    Osc o;
    o.on = row(ParamId::OscAOn) > 0.5 && row(ParamId::OscALevel) > 0.0001;
    o.table = std::clamp(static_cast<int32_t>(row(ParamId::OscAWavetable)), 0, 7);
    o.level = static_cast<float>(row(ParamId::OscALevel));
    o.position = static_cast<float>(row(ParamId::OscAPosition));
    // In semitones: octave 1, semitone -5 and fine 20 give 12 - 5 + 0.2 = 7.2.
    o.offset = row(ParamId::OscAOctave) * 12.0 + row(ParamId::OscASemitone) + row(ParamId::OscAFine) * 0.01;
    o.u = UnisonTable::compute(std::clamp(static_cast<int32_t>(row(ParamId::OscAUnison)), 1, 8),
                               row(ParamId::OscADetune), row(ParamId::OscAStereo));
    return o;
  };
  const Osc oa = osc(ParamId::OscAOn), ob = osc(ParamId::OscBOn);
  // Damping falls from 2 at no resonance to 0.03 at the 0.985 cap, so it never reaches zero.
  const float k = static_cast<float>(2.0 - 2.0 * std::min(p[ParamId::FilterResonance], 0.985));
  const int32_t type = static_cast<int32_t>(p[ParamId::FilterType]);
  const float drive = static_cast<float>(p[ParamId::FilterDrive]);
  const float pre = 6.0f * drive + 1.0f, post = 1.0f / (2.5f * drive + 1.0f);
  const float subLevel = static_cast<float>(p[ParamId::SubLevel]),
              noiseLevel = static_cast<float>(p[ParamId::NoiseLevel]);
  const double bend = p[ParamId::PitchBend] * p[ParamId::PitchBendRange];
  // The share of the pitch distance left after one chunk. Glides of 2 ms or less jump straight to
  // the target, which also avoids dividing by zero.
  const double glide = p[ParamId::Glide] > 0.002 ? std::exp(-chunkTime / p[ParamId::Glide]) : 0.0;
  const double fmDepth = 2.0 * p[ParamId::Fm] * p[ParamId::Fm];
  const bool fm = fmDepth > 0.00001 && oa.on;
  // Phase modulation adds overtones, so A reads from duller band levels: an Fm of 0.8 gives 2.8,
  // cut to 2 levels.
  const int32_t bias = static_cast<int32_t>(p[ParamId::Fm] * 3.5);
  const float sens = static_cast<float>(p[ParamId::VelocitySensitivity]);

  for (Voice& v : voices) {
    if (!v.active) continue;
    v.currentPitch = (v.currentPitch - v.targetPitch) * glide + v.targetPitch;
    const double lp = v.lfoPhase;
    float lfo;
    switch (static_cast<int32_t>(p[ParamId::LfoShape])) {
      case 1:
        lfo = static_cast<float>(lp < 0.5 ? 4.0 * lp - 1.0 : 3.0 - 4.0 * lp);
        break;
      case 2:
        lfo = static_cast<float>(1.0 - 2.0 * lp);
        break;
      case 3:
        lfo = lp < 0.5 ? 1.0f : -1.0f;
        break;
      case 4:
        // This value was drawn at the last cycle wrap, so it stays still in between.
        lfo = v.lfoHeld;
        break;
      default:
        lfo = static_cast<float>(std::sin(2.0 * 3.141592653589793 * lp));
    }
    v.lfoPhase = lp + chunkTime * p[ParamId::LfoRate];
    // The draw happens on a wrap whatever the LFO shape, and before this voice's noise draws;
    // moving it would shift every later random value.
    if (v.lfoPhase >= 1.0) {
      v.lfoPhase -= std::floor(v.lfoPhase);
      v.lfoHeld = rng.bipolar();
    }
    // Modulation uses the envelope level from the start of the chunk, although the envelope itself
    // steps on each frame below.
    const float e = v.mod.level;
    const float posOffset =
        static_cast<float>(lfo * p[ParamId::LfoToPosition] * 0.5 + e * p[ParamId::ModEnvToPosition]);
    const double base =
        v.currentPitch + bend + lfo * (p[ParamId::LfoToPitch] * 2.0 + p[ParamId::ModWheel] * 0.5);
    // Key tracking follows the played note rather than the gliding pitch. Full envelope amount
    // opens the filter by seven octaves, full LFO depth by three.
    double cutoff = p[ParamId::FilterCutoff] *
                    std::exp2((v.note - 60) * p[ParamId::FilterKeyTrack] / 12.0 +
                              lfo * p[ParamId::LfoToCutoff] * 3.0 + e * p[ParamId::FilterEnvAmount] * 7.0);
    cutoff = std::clamp(cutoff, 20.0, 0.45 * sr);
    const SvfCoefficients c1 = SvfCoefficients::fromCutoff(cutoff, sr, k);
    // The second section shares the cutoff but has fixed damping, so the resonance setting acts on
    // the first one alone.
    const SvfCoefficients c2 = SvfCoefficients::fromG(c1.g, 1.414f);
    struct Run {
      float position;
      double inc[8];
      int32_t level[8];
    };
    auto run = [&](const Osc& o, bool isA) {
      Run r;
      const double f = 440.0 * std::exp2((base + o.offset - 69.0) * 0.08333333333333333);
      r.position = std::clamp(posOffset + o.position, 0.0f, 1.0f);
      for (int32_t i = 0; i < o.u.count; ++i) {
        r.inc[i] = f * o.u.ratio[i] / sr;
        // The number of harmonics below half the rate; the 1 Hz floor keeps the divisor away from
        // zero.
        const double h = 0.5 * sr / std::max(f * o.u.ratio[i], 1.0);
        int32_t level =
            h >= 1024.0 ? 0 : std::clamp(static_cast<int32_t>(std::ceil(std::log2(1024.0 / h))), 0, 10);
        // The bias stops at level 9, and the outer max keeps a copy already at level 10 from being
        // moved back to a richer one.
        if (isA && fm) level = std::max(level, std::min(level + bias, 9));
        r.level[i] = level;
      }
      return r;
    };
    const Run ra = run(oa, true), rb = run(ob, false);
    // 81 is 69 + 12, so the sub sounds an octave below the base pitch and ignores the oscillators'
    // own offsets.
    const double subInc = 440.0 * std::exp2((base - 81.0) / 12.0) / sr;
    // At full sensitivity a velocity of 0.5 gives 0.25; at zero sensitivity the gain is 1 for any
    // velocity.
    const float velGain = sens * v.velocity * v.velocity + (1.0f - sens);
    auto wrap = [](double& ph, double inc) {
      ph += inc;
      if (ph >= 1.0) ph -= 1.0;
    };

    for (int32_t f = 0; f < n; ++f) {
      float sl = 0.0f, sr2 = 0.0f, m = 0.0f;
      // B runs before A because its first copy, taken before B's level is applied, modulates A in
      // the same frame.
      if (ob.on) {
        for (int32_t i = 0; i < ob.u.count; ++i) {
          const float s = bank.read(ob.table, rb.position, v.phasesB[i], rb.level[i]);
          if (i == 0) m = s;
          const float value = ob.level * s;
          sl += value * ob.u.gainLeft[i];
          sr2 += value * ob.u.gainRight[i];
          wrap(v.phasesB[i], rb.inc[i]);
        }
      } else if (fm) {
        // With B silent it still serves as modulator, and only its first copy's phase moves.
        m = bank.read(ob.table, rb.position, v.phasesB[0], rb.level[0]);
        wrap(v.phasesB[0], rb.inc[0]);
      }
      if (oa.on) {
        for (int32_t i = 0; i < oa.u.count; ++i) {
          double ph = v.phasesA[i];
          if (fm) {
            // Only the local phase is bent; the stored one advances evenly. The floor handles
            // negative offsets and ones beyond a cycle.
            ph = ph + m * fmDepth;
            ph = ph - std::floor(ph);
          }
          const float value = oa.level * bank.read(oa.table, ra.position, ph, ra.level[i]);
          sl += value * oa.u.gainLeft[i];
          sr2 += value * oa.u.gainRight[i];
          wrap(v.phasesA[i], ra.inc[i]);
        }
      }
      if (subLevel > 0.0001) {
        float s = sinOfPhase(v.subPhase);
        if (p[ParamId::SubShape] > 0.5) s = fastTanh(6.0f * s);
        wrap(v.subPhase, subInc);
        sl += s * subLevel;
        sr2 += s * subLevel;
      }
      if (noiseLevel > 0.0001) {
        // Two separate draws, left first, make the noise differ between the channels.
        sl += rng.noise() * noiseLevel;
        sr2 += rng.noise() * noiseLevel;
      }
      float y[2];
      const float sums[2] = {sl, sr2};
      for (int32_t ch = 0; ch < 2; ++ch) {
        float x = 0.5f * sums[ch];
        // At drive 1 the input is multiplied by 7 and the output is limited to 2 / 3.5 = 0.57.
        if (drive > 0.001) x = fastTanh(x * pre) * 2.0f * post;
        // The left channel owns filter sections 0 and 1, the right 2 and 3; the odd ones move only
        // for type 1.
        const SvfOutputs o = v.filter[ch * 2].tick(x, c1);
        switch (type) {
          case 1:
            y[ch] = v.filter[ch * 2 + 1].tick(o.low, c2).low;
            break;
          case 2:
            y[ch] = o.band;
            break;
          case 3:
            y[ch] = o.high;
            break;
          default:
            y[ch] = o.low;
        }
      }
      const float gain = velGain * v.amp.step(amp);
      v.mod.step(mod);
      left[f] += y[0] * gain;
      right[f] += y[1] * gain;
    }
    // Checked after the frame loop, so a voice whose envelope ends mid-chunk still runs through
    // all n frames.
    if (v.amp.stage == Envelope::Idle) v.active = false;
  }
}

}  // namespace Tindral::testing
