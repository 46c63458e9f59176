// Building a tuning table from a scale and a keyboard mapping.
#include "model/tuning.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Tindral {

namespace {

int64_t floorDivide(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

// Cents of a scale degree above degree 0: whole periods, then the degree within one.
double degreeCents(const ScalaScale& scale, int64_t degree) {
  const int64_t n = static_cast<int64_t>(scale.cents.size());
  const int64_t periods = floorDivide(degree, n);
  const int64_t step = degree - periods * n;
  const double within = step == 0 ? 0.0 : scale.cents[static_cast<size_t>(step - 1)];
  return static_cast<double>(periods) * scale.cents.back() + within;
}

// The degree a key plays, or none for an unmapped key. The key range of the mapping is
// not consulted here (the reference note may lie outside it).
std::optional<int64_t> keyDegree(const KeyboardMap& map, int32_t key) {
  const int64_t fromMiddle = key - map.middleNote;
  if (map.size == 0) return fromMiddle;
  const int64_t repetition = floorDivide(fromMiddle, map.size);
  const int64_t index = fromMiddle - repetition * map.size;
  if (index >= static_cast<int64_t>(map.degrees.size())) return std::nullopt;  // left out: unmapped
  const int32_t entry = map.degrees[static_cast<size_t>(index)];
  if (entry == KeyboardMap::kUnmapped) return std::nullopt;
  return entry + repetition * map.octaveDegree;
}

}  // namespace

bool buildTuningTable(const ScalaScale& scale, const KeyboardMap& map, TuningTable& out, std::string& error) {
  const std::optional<int64_t> referenceDegree = keyDegree(map, map.referenceNote);
  if (!referenceDegree) {
    error = "the reference note " + std::to_string(map.referenceNote) +
            " falls on an unmapped key, so nothing can be tuned to its frequency";
    return false;
  }
  // In semitones (cents / 100) relative to note 69 at 440 Hz; for twelve equal steps of
  // 100 cents with the standard mapping every key comes out exactly as its note number.
  const double referencePitch = 69.0 + 12.0 * std::log2(map.referenceFrequency / 440.0);
  const double referenceCents = degreeCents(scale, *referenceDegree);
  TuningTable table;
  table.standard = false;
  for (int32_t key = 0; key < kTuningKeys; ++key) {
    const std::optional<int64_t> degree = keyDegree(map, key);
    const bool inRange = key >= map.firstNote && key <= map.lastNote;
    table.mapped[key] = inRange && degree.has_value();
    table.pitch[key] = key;
    if (!table.mapped[key]) continue;
    const double pitch = referencePitch + (degreeCents(scale, *degree) - referenceCents) / 100.0;
    table.pitch[key] = std::clamp(pitch, kLowestTunedPitch, kHighestTunedPitch);
  }
  out = table;
  return true;
}

bool buildTuning(const TuningSource& source, TuningTable& out, std::string& error) {
  if (source.isStandard()) {
    if (!source.mapText.empty()) {
      error = "a keyboard mapping (.kbm) needs a scale (.scl)";
      return false;
    }
    out = TuningTable{};
    return true;
  }
  ScalaScale scale;
  std::string reason;
  if (!parseScalaScale(source.scaleText, scale, reason)) {
    error = "scale: " + reason;
    return false;
  }
  KeyboardMap map;  // the standard mapping unless a text is given
  if (!source.mapText.empty() && !parseKeyboardMap(source.mapText, map, reason)) {
    error = "keyboard mapping: " + reason;
    return false;
  }
  if (!buildTuningTable(scale, map, out, reason)) {
    error = "keyboard mapping: " + reason;
    return false;
  }
  return true;
}

}  // namespace Tindral
