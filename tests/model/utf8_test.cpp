// UTF-8 decoding with one replacement rule, and encoding.
#include "model/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tindral {
namespace {

// The loop has no step of its own: decode takes i by reference and has to move it past what it
// read, or the loop would never end.
std::vector<char32_t> decodeAll(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(utf8::decode(s, i));
  return out;
}

TEST(Utf8, DecodesEachLengthAndReplacesEachIllFormedPartOnce) {
  constexpr char32_t r = utf8::kReplacement;
  struct Case {
    const char* name;
    // Holds its own length, so the NUL case keeps all three bytes.
    std::string text;
    std::vector<char32_t> chars;
  };
  // Some literals are split after an escape because a hex escape takes in every hex digit that
  // follows: in "\xFFb" the b would become part of the number.
  const Case cases[] = {
      {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {U'a', 0xE9, 0x20AC, 0x1F600}},
      {"lowest and highest", "\xC2\x80\xF4\x8F\xBF\xBF", {0x80, 0x10FFFF}},
      {"stray byte",
       "a\xFF"
       "b",
       {U'a', r, U'b'}},
      {"lone continuation",
       "\x80"
       "b",
       {r, U'b'}},
      {"cut before ASCII: one replacement for the start",
       "\xE2\x82"
       "b",
       {r, U'b'}},
      {"cut at the end", "ab\xF0\x9F\x98", {U'a', U'b', r}},
      {"overlong: C0 is never a start", "\xC0\xAF", {r, r}},
      {"overlong three bytes", "\xE0\x80\x80", {r, r, r}},
      {"surrogate", "\xED\xA0\x80", {r, r, r}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {r, r, r, r}},
      {"a NUL is a character", std::string("a\0b", 3), {U'a', 0, U'b'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(c.text), c.chars);
    // Repairing gives what decoding read, and only well-formed text is left alone.
    std::string expected;
    for (char32_t ch : c.chars) utf8::append(expected, ch);
    EXPECT_EQ(utf8::repaired(c.text), expected);
    // A replacement changes the bytes, as when 80 62 becomes EF BF BD 62, so equality here means
    // that nothing was replaced.
    EXPECT_EQ(utf8::isValid(c.text), expected == c.text);
    EXPECT_TRUE(utf8::isValid(utf8::repaired(c.text)));
  }
}

// The values sit on the edges: 0x7FF is the last in two bytes, 0xFFFF the last in three, 0x10000
// the first in four. A surrogate and the first value past 0x10FFFF both give EF BF BD, the bytes
// of U+FFFD.
TEST(Utf8, EncodesScalarValuesAndReplacesTheRest) {
  EXPECT_EQ(utf8::encode(U'A'), "A");
  EXPECT_EQ(utf8::encode(0x7FF), "\xDF\xBF");
  EXPECT_EQ(utf8::encode(0xFFFF), "\xEF\xBF\xBF");
  EXPECT_EQ(utf8::encode(0x10000), "\xF0\x90\x80\x80");
  EXPECT_EQ(utf8::encode(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8::encode(0x110000), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace Tindral
