// Port values to plain values and back, through decimal text so no digit is invented.
#include "lv2/port_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Tindral::lv2 {

namespace {

// The decimal text of a number in scientific form ("8e-01", "3.5e+01", "-1.25e+02"), its
// exponent moved by `shift` places, read back as the nearest double. The shortest text that
// reads back as the same number is what std::to_chars writes.
template <typename T>
double shiftedDecimal(T value, int shift) {
  char text[64];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  if (written.ec != std::errc()) return static_cast<double>(value);
  char* e = static_cast<char*>(std::memchr(text, 'e', static_cast<size_t>(written.ptr - text)));
  if (e == nullptr) return static_cast<double>(value);
  int exponent = 0;
  const char* first = e[1] == '+' ? e + 2 : e + 1;
  if (std::from_chars(first, written.ptr, exponent).ec != std::errc()) return static_cast<double>(value);
  // Rewritten in place: the mantissa stays, the exponent follows it.
  const std::to_chars_result rewritten = std::to_chars(e + 1, text + sizeof text, exponent + shift);
  if (rewritten.ec != std::errc()) return static_cast<double>(value);
  double result = 0.0;
  if (std::from_chars(text, rewritten.ptr, result).ec != std::errc()) return static_cast<double>(value);
  return result;
}

}  // namespace

bool isPercentPort(const ParamSpec& spec) {
  return spec.kind == ParamKind::Percent || spec.kind == ParamKind::BipolarPercent;
}

double portValueOf(const ParamSpec& spec, double plain) {
  if (!std::isfinite(plain)) return plain;
  return isPercentPort(spec) ? shiftedDecimal(plain, 2) : plain;
}

double plainOfPortValue(const ParamSpec& spec, float port) {
  double value = 0.0;
  if (std::isnan(port)) {
    value = spec.minValue;
  } else if (std::isinf(port)) {
    value = port > 0.0f ? spec.maxValue : spec.minValue;
  } else {
    value = shiftedDecimal(port, isPercentPort(spec) ? -2 : 0);
  }
  return toPlain(spec, toNormalized(spec, value));
}

}  // namespace Tindral::lv2
