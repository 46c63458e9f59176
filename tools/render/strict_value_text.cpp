// Reading a command-line value strictly: the whole text must be one of the forms the
// row's display writes, so a typo ("2,5k", "50 junk") is refused instead of half read.
#include "tools/render/strict_value_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace Tindral {

namespace {

// A leading decimal number: an optional sign, digits with an optional fraction, an
// optional exponent (no hexadecimal, "inf" or "nan"). The count of characters read, 0 when
// the text does not start with such a number.
size_t readDecimal(std::string_view text, double& value) {
  size_t start = 0;
  if (!text.empty() && text[0] == '+') start = 1;  // from_chars takes a minus sign only
  const size_t first = start + (start < text.size() && text[start] == '-' ? 1 : 0);
  if (first >= text.size() || (start == 1 && first == 2)) return 0;  // "+-5"
  if (!std::isdigit(static_cast<unsigned char>(text[first])) && text[first] != '.') return 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data() + start, end, value, std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return static_cast<size_t>(ptr - text.data());
}

// The factor a unit word after the number stands for on this row, or nothing when the row
// does not write that word.
std::optional<double> unitFactor(const ParamSpec& spec, std::string_view word) {
  if (spec.kind == ParamKind::Choice) return std::nullopt;
  const std::string_view unit = spec.unit;
  if (spec.kind == ParamKind::Percent || spec.kind == ParamKind::BipolarPercent) {
    if (word == "%") return 0.01;
    return std::nullopt;
  }
  if (unit == "Hz" && (word == "kHz" || word == "k")) return 1000.0;
  if (unit == "s" && word == "ms") return 0.001;
  if (!unit.empty() && word == unit) return 1.0;
  return std::nullopt;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::optional<double> readStrictValueText(const ParamSpec& spec, std::string_view text) {
  if (spec.kind == ParamKind::Choice) {
    for (int32_t i = 0; i < spec.choiceCount; ++i) {
      if (text == spec.choices[i]) return spec.minValue + i;
    }
  }
  // What Glide shows at its lowest values stands for no glide.
  if (spec.id == ParamId::Glide && text == "Off") return spec.minValue;

  double value = 0.0;
  const size_t used = readDecimal(text, value);
  if (used == 0) return std::nullopt;
  std::string_view rest = text.substr(used);
  if (rest.empty()) return value;
  if (rest.front() == ' ') rest.remove_prefix(1);
  const std::optional<double> factor = unitFactor(spec, rest);
  if (!factor) return std::nullopt;
  return value * *factor;
}

std::string strictValueForms(const ParamSpec& spec) {
  const std::string range = number(spec.minValue) + ".." + number(spec.maxValue);
  const std::string_view unit = spec.unit;
  switch (spec.kind) {
    case ParamKind::Choice: {
      std::string forms = "one of ";
      for (int32_t i = 0; i < spec.choiceCount; ++i) {
        if (i > 0) forms += ", ";
        forms += '"';
        forms += spec.choices[i];
        forms += '"';
      }
      return forms + " (or its number " + range + ")";
    }
    case ParamKind::Integer:
      return "a whole number " + range + (unit.empty() ? "" : ", optionally with " + std::string(unit));
    case ParamKind::Percent:
    case ParamKind::BipolarPercent:
      return "a number " + range + " or a percentage " + number(spec.minValue * 100) + "%.." +
             number(spec.maxValue * 100) + "%";
    default:
      break;
  }
  std::string forms = "a number " + range;
  if (unit == "Hz") {
    forms += ", optionally with Hz, kHz or k";
  } else if (unit == "s") {
    forms += " (seconds), optionally with s or ms";
  } else if (!unit.empty()) {
    forms += ", optionally with " + std::string(unit);
  }
  if (spec.id == ParamId::Glide) forms += ", or Off";
  return forms;
}

}  // namespace Tindral
