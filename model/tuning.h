// Tunings: the 128-key table of pitches that the engine plays notes from, and how a Scala
// scale with an optional keyboard mapping becomes one. The standard tuning (twelve equal
// steps, note 69 at 440 Hz) is the table every engine starts with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/scala_files.h"

namespace Tindral {

inline constexpr int32_t kTuningKeys = 128;
inline constexpr const char* kStandardTuningName = "12-TET (standard)";

// Each key's pitch in semitones on the note-number scale (69 = 440 Hz), and whether the
// key sounds at all. Plain data of fixed size: built off the audio thread, copied into
// the engine whole.
struct TuningTable {
  std::array<double, kTuningKeys> pitch{};
  std::array<bool, kTuningKeys> mapped{};
  // The standard tuning: every key its own note number. The engine then plays the note
  // number itself, as it always has, notes outside 0..127 included.
  bool standard = true;

  TuningTable() {
    for (int32_t key = 0; key < kTuningKeys; ++key) {
      pitch[key] = key;
      mapped[key] = true;
    }
  }
};

// Lowest and highest pitch a key is given (about 0.26 Hz and 840 kHz): far outside
// hearing, so no scale, however odd, hands the engine a pitch it cannot compute with.
inline constexpr double kLowestTunedPitch = -60.0;
inline constexpr double kHighestTunedPitch = 200.0;

// The table of a scale played through a mapping: each key's degree (the mapping's, or
// one degree per key from the middle note without one), that degree's pitch in the scale
// repeated by its period, placed so that the reference note sounds at its frequency.
// False with a one-line reason when the reference note falls on an unmapped key.
bool buildTuningTable(const ScalaScale& scale, const KeyboardMap& map, TuningTable& out, std::string& error);

// A tuning as an instance keeps and stores it: its name and the texts it was read from.
// An empty scale text is the standard tuning.
struct TuningSource {
  std::string name;
  std::string scaleText;
  std::string mapText;  // empty: the standard mapping (middle note 60, note 69 at 440 Hz)

  bool isStandard() const { return scaleText.empty(); }
  // The name to show: the standard tuning's own name for the standard tuning.
  std::string shownName() const { return isStandard() ? kStandardTuningName : name; }
};

// Parses both texts and builds the table; false with a one-line reason (naming the .scl
// or .kbm part) and `out` untouched when either text is refused.
bool buildTuning(const TuningSource& source, TuningTable& out, std::string& error);

}  // namespace Tindral
