// Strict readers of the two Scala tuning texts: a scale (.scl: description, pitch count,
// pitches in cents or as ratios, the last one the period) and a keyboard mapping (.kbm:
// which key plays which scale degree, and which key sounds at which frequency). Pure
// functions of the text; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tindral {

// Largest pitch count of a scale and largest map size of a mapping that are read.
inline constexpr int32_t kMaxScaleDegrees = 1024;
// Largest .scl or .kbm text that is read, in bytes.
inline constexpr size_t kMaxTuningFileBytes = 64 * 1024;

struct ScalaScale {
  std::string description;
  // Degrees 1..n in cents above degree 0 (1/1); the last one is the period, always above 0.
  std::vector<double> cents;
};

struct KeyboardMap {
  static constexpr int32_t kUnmapped = -1;

  int32_t size = 0;  // keys in one repetition of the mapping; 0: every key the next degree
  int32_t firstNote = 0;
  int32_t lastNote = 127;
  int32_t middleNote = 60;  // the key of degree 0
  int32_t referenceNote = 69;
  double referenceFrequency = 440.0;  // Hz, the pitch of the reference note
  int32_t octaveDegree = 0;           // degree that one repetition of the mapping climbs
  // The degree of each key of one repetition, from the middle note up; kUnmapped keys stay
  // silent. Shorter than size when the last keys are left out (they are unmapped).
  std::vector<int32_t> degrees;
};

// Each reader fills `out` and returns true, or returns false with a one-line reason in
// `error` ("line 4: ..."), leaving `out` as it was.
bool parseScalaScale(std::string_view text, ScalaScale& out, std::string& error);
bool parseKeyboardMap(std::string_view text, KeyboardMap& out, std::string& error);

}  // namespace Tindral
