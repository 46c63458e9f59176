// Writing and reading the app sound text.
#include "app/app_sound.h"

#include <charconv>
#include <cmath>
#include <string>

#include "model/c_number.h"

namespace Tindral {

namespace {

constexpr std::string_view kHeaderPrefix = "Tindral app sound ";
// Text without a header comes from the first format, whose wavetable list was shorter.
constexpr long kVersionWithoutHeader = 1;
constexpr long kFirstEightTableVersion = 2;

bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A key as strtol reads it (leading blanks, a sign, digits), accepted only when nothing
// follows the digits: "5x" or "" name no parameter.
std::optional<long> wholeDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t digitsStart = i;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > 1000000) return std::nullopt;  // far beyond any id; stop before overflow
    value = value * 10 + (text[i] - '0');
  }
  if (i == digitsStart || i != text.size()) return std::nullopt;
  return negative ? -value : value;
}

void readLine(std::string_view line, long& version, AppSoundValues& values) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() >= kHeaderPrefix.size() && line.starts_with(kHeaderPrefix)) {
    version = cAtol(line.substr(kHeaderPrefix.size()));
    return;
  }
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  const std::string_view key = line.substr(0, eq);
  const std::string_view value = line.substr(eq + 1);
  if (key == "name") {
    values.name = std::string(value);
    return;
  }
  const std::optional<long> id = wholeDecimal(key);
  if (!id || *id < 0 || *id >= kParamCount || paramSpec(static_cast<int32_t>(*id)).performance) return;
  const std::string valueText(value);  // the number reader needs a terminated string
  double normalized = cAtof(valueText.c_str());
  normalized = std::isnan(normalized) ? 0.0 : std::fmin(1.0, std::fmax(0.0, normalized));
  if (version < kFirstEightTableVersion)
    normalized = upgradeLegacyValue(static_cast<int32_t>(*id), normalized);
  values.normalized[static_cast<size_t>(*id)] = normalized;
}

}  // namespace

bool AppSoundValues::anyValue() const {
  for (const auto& value : normalized)
    if (value) return true;
  return false;
}

std::string formatAppSoundValue(double normalized) {
  char text[32];
  // to_chars never consults the locale, so the separator is always the full stop.
  const auto result = std::to_chars(text, text + sizeof text, normalized, std::chars_format::general, 6);
  return std::string(text, result.ptr);
}

std::string formatAppSound(std::string_view name, const std::array<double, kParamCount>& normalized) {
  std::string text(kAppSoundHeader);
  text += "\nname=";
  // A line break in the name would end the line early and turn the rest into data.
  for (char c : name)
    if (c != '\n' && c != '\r') text += c;
  text += '\n';
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;  // performance controls belong to the player, not the sound
    text += std::to_string(spec.id);
    text += '=';
    text += formatAppSoundValue(normalized[static_cast<size_t>(spec.id)]);
    text += '\n';
  }
  return text;
}

AppSoundValues parseAppSound(std::string_view text) {
  AppSoundValues values;
  long version = kVersionWithoutHeader;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    readLine(text.substr(0, lf), version, values);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return values;
}

}  // namespace Tindral
