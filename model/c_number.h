// Reading numbers from text the way the C library does in the "C" locale, whatever
// locale the process was switched to (a host may have called setlocale): the decimal
// separator is always the full stop.
#pragma once

#include <string_view>

namespace Tindral {

// strtod in the "C" locale: leading blanks, sign, decimals, exponent, hex, inf, nan.
// `end` receives the first character not read (text itself when nothing was read).
// The text must be terminated by a NUL character.
double cStrtod(const char* text, const char** end);

// atof in the "C" locale: 0 when no number can be read.
double cAtof(const char* text);

// atol: leading blanks, optional sign, decimal digits; 0 when there are none. Values
// beyond the range of long saturate instead of being undefined.
long cAtol(std::string_view text);

}  // namespace Tindral
