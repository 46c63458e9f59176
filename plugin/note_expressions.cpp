// The note expression table and its value mappings.
#include "plugin/note_expressions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/c_number.h"

namespace Tindral {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

struct Entry {
  NoteExpressionTypeID type;
  const char* title;
  const char* shortTitle;
  const char* units;
  double defaultValue;
  bool bipolar;
};

// The host's own meanings of the normalized values: volume 0.25 is 0 dB (plain =
// 20 log10(4 v)), pan 0.5 centre, tuning 240 (v - 0.5) semitones, brightness 0.5 unchanged.
constexpr Entry kEntries[kNoteExpressionCount] = {
    {kVolumeTypeID, "Volume", "Vol", "dB", 0.25, false},
    {kPanTypeID, "Pan", "Pan", "", 0.5, true},
    {kTuningTypeID, "Tuning", "Tune", "st", 0.5, true},
    {kBrightnessTypeID, "Brightness", "Bright", "%", 0.5, true},
};

void copyTitle(String128 out, const char* text) {
  size_t i = 0;
  for (; text[i] != 0 && i < 127; ++i) out[i] = static_cast<char16>(text[i]);
  out[i] = 0;
}

// Volumes below this are silence, and shown as such: far below them the values left are
// too small to keep their digits, and the text would not read back as itself.
constexpr double kSilentDb = -200.0;

// What rounds to zero at the text's precision (`half` is half its last digit) shows as zero,
// never as "-0.0", which would read back as a value that shows "0.0".
double noNegativeZero(double value, double half) {
  return std::fabs(value) < half ? 0.0 : value;
}

}  // namespace

bool noteExpressionInfo(int32_t index, NoteExpressionTypeInfo& info) {
  if (index < 0 || index >= kNoteExpressionCount) return false;
  const Entry& e = kEntries[index];
  info = NoteExpressionTypeInfo{};
  info.typeId = e.type;
  copyTitle(info.title, e.title);
  copyTitle(info.shortTitle, e.shortTitle);
  copyTitle(info.units, e.units);
  info.unitId = -1;
  info.valueDesc = {e.defaultValue, 0.0, 1.0, 0};
  info.associatedParameterId = kNoParamId;
  info.flags = e.bipolar ? NoteExpressionTypeInfo::kIsBipolar : 0;
  return true;
}

std::optional<EngineExpression> noteExpressionOf(NoteExpressionTypeID type, double normalized) {
  const double v = std::isnan(normalized) ? -1.0 : std::clamp(normalized, 0.0, 1.0);
  if (v < 0.0) return std::nullopt;  // a damaged value: the note keeps what it has
  switch (type) {
    case kVolumeTypeID:
      return EngineExpression{NoteExpression::Volume, 4.0 * v};
    case kPanTypeID:
      return EngineExpression{NoteExpression::Pan, 2.0 * v - 1.0};
    case kTuningTypeID:
      return EngineExpression{NoteExpression::Tuning, 240.0 * (v - 0.5)};
    case kBrightnessTypeID:
      return EngineExpression{NoteExpression::Brightness, 2.0 * v - 1.0};
    default:
      return std::nullopt;
  }
}

std::optional<std::string> noteExpressionText(NoteExpressionTypeID type, double normalized) {
  const double v = std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0);
  char text[32];
  switch (type) {
    case kVolumeTypeID: {
      const double db = v > 0.0 ? 20.0 * std::log10(4.0 * v) : -HUGE_VAL;
      if (db < kSilentDb) return std::string("-inf dB");
      std::snprintf(text, sizeof text, "%.1f dB", noNegativeZero(db, 0.05));
      break;
    }
    case kPanTypeID: {
      const int percent = static_cast<int>(std::lround((2.0 * v - 1.0) * 100.0));
      if (percent == 0) return std::string("C");
      std::snprintf(text, sizeof text, "%c %d", percent < 0 ? 'L' : 'R', std::abs(percent));
      break;
    }
    case kTuningTypeID:
      std::snprintf(text, sizeof text, "%+.2f st", noNegativeZero(240.0 * (v - 0.5), 0.005));
      break;
    case kBrightnessTypeID:
      std::snprintf(text, sizeof text, "%d %%", static_cast<int>(std::lround((2.0 * v - 1.0) * 100.0)));
      break;
    default:
      return std::nullopt;
  }
  return std::string(text);
}

std::optional<double> noteExpressionValue(NoteExpressionTypeID type, const std::string& text) {
  if (type == kPanTypeID && (text == "C" || text == "c")) return 0.5;
  std::string number = text;
  double sign = 1.0;
  if (type == kPanTypeID && !number.empty() && (number[0] == 'L' || number[0] == 'R')) {
    sign = number[0] == 'L' ? -1.0 : 1.0;
    number.erase(0, 1);
  }
  const char* end = nullptr;
  const double x = cStrtod(number.c_str(), &end);  // a full stop whatever the locale
  // The silence that the lowest volume shows as ("-inf dB") reads back as that volume.
  if (type == kVolumeTypeID && end != number.c_str() && x == -HUGE_VAL) return 0.0;
  if (end == number.c_str() || !std::isfinite(x)) return std::nullopt;
  double v = 0.0;
  switch (type) {
    case kVolumeTypeID:
      v = std::pow(10.0, x / 20.0) / 4.0;
      break;
    case kPanTypeID:
      v = (sign * x / 100.0 + 1.0) / 2.0;
      break;
    case kTuningTypeID:
      v = x / 240.0 + 0.5;
      break;
    case kBrightnessTypeID:
      v = (x / 100.0 + 1.0) / 2.0;
      break;
    default:
      return std::nullopt;
  }
  return std::clamp(v, 0.0, 1.0);
}

}  // namespace Tindral
