// The parameter ids of the repeated groups by role: each oscillator, each envelope and each
// Heat band has the same set, so the editor's pages and views index a group by field
// rather than by an offset from its first id.
#pragma once

#include <cstdint>

#include "model/params.h"

namespace Tindral {

struct OscIds {
  int32_t on, wavetable, position, level, octave, semitone, fine, unison, detune, stereo;
};

struct EnvIds {
  int32_t attack, decay, sustain, release;
};

struct HeatBandIds {
  int32_t curve, drive, level;
};

inline constexpr OscIds kOscAIds{ParamId::OscAOn,    ParamId::OscAWavetable, ParamId::OscAPosition,
                                 ParamId::OscALevel, ParamId::OscAOctave,    ParamId::OscASemitone,
                                 ParamId::OscAFine,  ParamId::OscAUnison,    ParamId::OscADetune,
                                 ParamId::OscAStereo};
inline constexpr OscIds kOscBIds{ParamId::OscBOn,    ParamId::OscBWavetable, ParamId::OscBPosition,
                                 ParamId::OscBLevel, ParamId::OscBOctave,    ParamId::OscBSemitone,
                                 ParamId::OscBFine,  ParamId::OscBUnison,    ParamId::OscBDetune,
                                 ParamId::OscBStereo};

inline constexpr EnvIds kAmpEnvIds{ParamId::AmpAttack, ParamId::AmpDecay, ParamId::AmpSustain,
                                   ParamId::AmpRelease};
inline constexpr EnvIds kModEnvIds{ParamId::ModAttack, ParamId::ModDecay, ParamId::ModSustain,
                                   ParamId::ModRelease};

// Low, mid and high, in that order.
inline constexpr HeatBandIds kHeatBandIds[3] = {
    {ParamId::HeatLowCurve, ParamId::HeatLowDrive, ParamId::HeatLowLevel},
    {ParamId::HeatMidCurve, ParamId::HeatMidDrive, ParamId::HeatMidLevel},
    {ParamId::HeatHighCurve, ParamId::HeatHighDrive, ParamId::HeatHighLevel},
};

}  // namespace Tindral
