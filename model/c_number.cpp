// C-locale number reading shared by the parameter text rules and the preset reader.
#include "model/c_number.h"

#include <locale.h>
#include <climits>
#include <cstdlib>

namespace Tindral {

namespace {

// One "C" locale object for the process, made on first use (thread-safe static) and
// never freed: it must outlive every caller.
locale_t cLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

double cStrtod(const char* text, const char** end) {
  char* stop = nullptr;
  const locale_t loc = cLocale();
  // Without a locale object (out of memory at first use) the process-wide locale is the
  // best that remains; it is "C" unless someone changed it.
  const double value = loc ? strtod_l(text, &stop, loc) : std::strtod(text, &stop);
  if (end) *end = stop;
  return value;
}

double cAtof(const char* text) {
  return cStrtod(text, nullptr);
}

long cAtol(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate towards the sign so that LONG_MIN itself is reachable.
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (negative) {
      if (value < (LONG_MIN + digit) / 10) return LONG_MIN;
      value = value * 10 - digit;
    } else {
      if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
      value = value * 10 + digit;
    }
  }
  return value;
}

}  // namespace Tindral
