// Writing and reading the preset file's line format.
#include "model/preset_format.h"

#include <locale>
#include <optional>
#include <sstream>

#include "model/c_number.h"

namespace Tindral {

namespace {

constexpr std::string_view kHeaderPrefix = "Tindral preset ";
// Files without a header come from the first format, whose wavetable list was shorter.
constexpr long kVersionWithoutHeader = 1;
constexpr long kFirstEightTableVersion = 2;

// The id of a key that is a whole decimal number (blanks around it and a sign allowed, as
// the files written by hand have them); nothing for any other key ("color", "4x", ""),
// which would otherwise read as id 0 or as its leading digits.
std::optional<long> keyId(std::string_view key) {
  const size_t first = key.find_first_not_of(" \t\v\f\r");
  if (first == std::string_view::npos) return std::nullopt;
  key = key.substr(first, key.find_last_not_of(" \t\v\f\r") - first + 1);
  const size_t digits = key.front() == '+' || key.front() == '-' ? 1 : 0;
  if (key.size() == digits || key.find_first_not_of("0123456789", digits) != std::string_view::npos) {
    return std::nullopt;
  }
  return cAtol(key);
}

void readLine(std::string_view line, long& version, std::array<double, kParamCount>& normalized) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF files
  if (line.starts_with(kHeaderPrefix)) {
    version = cAtol(line.substr(kHeaderPrefix.size()));
    return;
  }
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  if (line.starts_with("name")) return;  // the name always comes from the file name

  const std::optional<long> key = keyId(line.substr(0, eq));
  if (!key) return;
  const long id = *key;
  const std::string valueText(line.substr(eq + 1));  // atof needs a terminated string
  double value = cAtof(valueText.c_str());
  // Written this way round so that a NaN fails the test.
  if (id < 0 || id >= kParamCount || !(value >= 0.0 && value <= 1.0)) return;
  if (version < kFirstEightTableVersion) value = upgradeLegacyValue(static_cast<int32_t>(id), value);
  normalized[static_cast<size_t>(id)] = value;
}

}  // namespace

std::string writePresetText(std::string_view name, const std::array<double, kParamCount>& normalized) {
  std::ostringstream out;
  out.imbue(std::locale::classic());  // full stop as the decimal separator, no grouping
  out.precision(10);
  out << kPresetHeader << '\n' << "name=";
  // A line break in the name would end the line early and turn the rest into data.
  for (char c : name)
    if (c != '\n' && c != '\r') out << c;
  out << '\n';
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;  // performance controls belong to the player, not the sound
    out << spec.id << '=' << normalized[static_cast<size_t>(spec.id)] << '\n';
  }
  return out.str();
}

void readPresetText(std::istream& in, std::array<double, kParamCount>& normalized) {
  long version = kVersionWithoutHeader;
  std::string line;
  while (std::getline(in, line)) readLine(line, version, normalized);
}

void readPresetText(std::string_view text, std::array<double, kParamCount>& normalized) {
  long version = kVersionWithoutHeader;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    readLine(text.substr(0, lf), version, normalized);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
}

}  // namespace Tindral
