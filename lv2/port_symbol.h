// LV2 symbols and URI slugs made from the table's names: hosts store a session's control
// values under the port symbols, so a symbol never changes once released (names never do).
#pragma once

#include <string>
#include <string_view>

#include "model/params.h"

namespace Tindral::lv2 {

// The control port's symbol: the name in lower case, every run of other characters one
// underscore ("Heat Split Low/Mid" is heat_split_low_mid, "FM (B bends A)" fm_b_bends_a).
std::string portSymbol(const ParamSpec& spec);

// A name as the last part of a URI: lower case letters and digits, runs of anything else
// one hyphen ("Zel Vowels Pad" is zel-vowels-pad).
std::string uriSlug(std::string_view name);

// True for a valid LV2 symbol: a letter or underscore, then letters, digits, underscores.
bool isValidSymbol(std::string_view symbol);

}  // namespace Tindral::lv2
