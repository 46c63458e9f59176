// Symbols and slugs from names.
#include "lv2/port_symbol.h"

namespace Tindral::lv2 {

namespace {

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters and digits in lower case, each run of other characters one separator, none at
// either end.
std::string joined(std::string_view name, char separator) {
  std::string out;
  bool pending = false;
  for (char c : name) {
    if (!isAsciiAlnum(c)) {
      pending = !out.empty();
      continue;
    }
    if (pending) out += separator;
    pending = false;
    out += lower(c);
  }
  return out;
}

}  // namespace

std::string portSymbol(const ParamSpec& spec) {
  std::string symbol = joined(spec.name, '_');
  if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9')) symbol.insert(0, "p_");
  return symbol;
}

std::string uriSlug(std::string_view name) {
  return joined(name, '-');
}

bool isValidSymbol(std::string_view symbol) {
  if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9')) return false;
  for (char c : symbol) {
    if (!isAsciiAlnum(c) && c != '_') return false;
  }
  return true;
}

}  // namespace Tindral::lv2
