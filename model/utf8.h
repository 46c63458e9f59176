// UTF-8 reading and writing with one rule for ill-formed text, shared by every layer that
// turns bytes into characters (the SDK's text fields, drawing, typing).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tindral::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at s[i] (i < s.size()) and moves i past it. An ill-formed
// sequence (a stray continuation byte, one cut short, an overlong form, a surrogate, a
// code point above U+10FFFF) reads as one U+FFFD for its longest start that could still
// have been valid, at least one byte: the replacement Unicode recommends, so "\xE2\x82"
// followed by "b" is U+FFFD then 'b'.
char32_t decode(std::string_view s, size_t& i);

// True when s holds no ill-formed sequence.
bool isValid(std::string_view s);

// s with every ill-formed sequence replaced as decode() reads it.
std::string repaired(std::string_view s);

// Appends c in UTF-8; a value that is no Unicode scalar value (a surrogate, above
// U+10FFFF) appends U+FFFD.
void append(std::string& out, char32_t c);
std::string encode(char32_t c);

}  // namespace Tindral::utf8
