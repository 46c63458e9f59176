// Host parameter over a row of the parameter table.
#include "plugin/zel_parameter.h"

#include <string>

namespace Tindral {

namespace {

using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::String128;
using Steinberg::Vst::TChar;

constexpr size_t kString128Units = sizeof(String128) / sizeof(TChar);
// Typed text longer than this is cut; no label or number of the table needs more.
constexpr size_t kMaxTypedChars = 63;

// Table texts are ASCII, so widening is one unit per byte. Always terminated.
void widen(const char* text, TChar* out, size_t capacity) {
  size_t i = 0;
  for (; text[i] != 0 && i + 1 < capacity; ++i) {
    out[i] = static_cast<TChar>(static_cast<unsigned char>(text[i]));
  }
  out[i] = 0;
}

ParameterInfo makeInfo(const ParamSpec& spec) {
  ParameterInfo info{};
  info.id = static_cast<Steinberg::Vst::ParamID>(spec.id);
  widen(spec.name, info.title, kString128Units);
  widen(spec.shortName, info.shortTitle, kString128Units);
  widen(spec.unit, info.units, kString128Units);
  info.stepCount = paramStepCount(spec);
  info.defaultNormalizedValue = Tindral::toNormalized(spec, spec.defaultValue);
  info.unitId = Steinberg::Vst::kRootUnitId;
  info.flags = ParameterInfo::kCanAutomate;
  if (spec.kind == ParamKind::Choice) info.flags |= ParameterInfo::kIsList;
  if (spec.performance) info.flags |= ParameterInfo::kIsHidden;
  return info;
}

}  // namespace

ZelParameter::ZelParameter(const ParamSpec& spec) : Parameter(makeInfo(spec)), spec_(spec) {}

void ZelParameter::toString(Steinberg::Vst::ParamValue valueNormalized, String128 string) const {
  const std::string text = formatParamValue(spec_, Tindral::toPlain(spec_, valueNormalized));
  widen(text.c_str(), string, kString128Units);
}

bool ZelParameter::fromString(const TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const {
  if (string == nullptr) return false;
  // Labels and numbers are ASCII. Text with any other character is not one of them: its
  // low bytes could read as other characters (U+0135 as "5"), so it does not parse.
  std::string narrow;
  for (size_t i = 0; i < kMaxTypedChars && string[i] != 0; ++i) {
    if (string[i] > 0x7F) return false;
    narrow.push_back(static_cast<char>(string[i]));
  }
  const std::optional<double> parsed = parseParamText(spec_, narrow);
  if (!parsed) return false;
  valueNormalized = *parsed;
  return true;
}

Steinberg::Vst::ParamValue ZelParameter::toPlain(Steinberg::Vst::ParamValue valueNormalized) const {
  return Tindral::toPlain(spec_, valueNormalized);
}

Steinberg::Vst::ParamValue ZelParameter::toNormalized(Steinberg::Vst::ParamValue plainValue) const {
  return Tindral::toNormalized(spec_, plainValue);
}

}  // namespace Tindral
