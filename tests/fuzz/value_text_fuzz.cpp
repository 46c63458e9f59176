// Fuzz target: the texts a host or the editor turns into values: the parameters' typed
// values and the note expressions' texts. Byte 0 chooses a parameter (0 to 68) or a note
// expression (the next four), bytes 1 to 8 are a normalized value, the rest a typed text.
// Besides the sanitizers: whatever is typed reads as a finite normalized value or not at
// all, and the text shown for any value reads back as a value that shows the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "model/params.h"
#include "plugin/note_expressions.h"

namespace {

bool isNormalized(double v) {
  return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Tindral;
  if (size < 9) return 0;
  const int32_t choice = data[0] % (kParamCount + kNoteExpressionCount);
  double value = 0.0;
  std::memcpy(&value, data + 1, sizeof value);
  const std::string typed(reinterpret_cast<const char*>(data + 9), size - 9);

  if (choice < kParamCount) {
    const ParamSpec& spec = paramSpec(choice);
    if (const std::optional<double> read = parseParamText(spec, typed); read && !isNormalized(*read))
      std::abort();
    // A shown text reads back. Just below a unit's threshold the text may name the threshold
    // in the smaller unit (999.6 ms shows "1000 ms", which reads back as 1 s and shows
    // "1.00 s"), so the text of what was read back is what must read back as itself.
    const std::string shown = formatParamValue(spec, toPlain(spec, value));
    const std::optional<double> back = parseParamText(spec, shown);
    if (!back || !isNormalized(*back)) std::abort();
    const std::string again = formatParamValue(spec, toPlain(spec, *back));
    const std::optional<double> backAgain = parseParamText(spec, again);
    if (!backAgain || formatParamValue(spec, toPlain(spec, *backAgain)) != again) std::abort();
    return 0;
  }

  static constexpr Steinberg::Vst::NoteExpressionTypeID kTypes[kNoteExpressionCount] = {
      Steinberg::Vst::kVolumeTypeID, Steinberg::Vst::kPanTypeID, Steinberg::Vst::kTuningTypeID,
      Steinberg::Vst::kBrightnessTypeID};
  const Steinberg::Vst::NoteExpressionTypeID type = kTypes[choice - kParamCount];
  if (const std::optional<double> read = noteExpressionValue(type, typed); read && !isNormalized(*read))
    std::abort();
  const std::optional<std::string> shown = noteExpressionText(type, value);
  if (!shown) std::abort();
  const std::optional<double> back = noteExpressionValue(type, *shown);
  if (!back || !isNormalized(*back) || noteExpressionText(type, *back) != shown) std::abort();
  return 0;
}
