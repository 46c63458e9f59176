// Names in one-line messages: printable ones as they are, others quoted with C escapes.
#include <gtest/gtest.h>

#include "tools/render/message_text.h"

namespace Tindral {
namespace {

TEST(MessageText, QuotesOnlyNamesWithControlCharacters) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"song.wav", "song.wav"},
      {"my \"best\" song.wav", "my \"best\" song.wav"},
      {"Lied f\xC3\xBCr dich.wav", "Lied f\xC3\xBCr dich.wav"},
      {"two\nlines.wav", "\"two\\nlines.wav\""},
      {"tab\there\r", "\"tab\\there\\r\""},
      {"\x1b[31mred\\", "\"\\033[31mred\\\\\""},
      {"say \"hi\"\n", "\"say \\\"hi\\\"\\n\""},
      {"del\x7f"
       "1",
       "\"del\\1771\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quotedIfNeeded(c.text), c.shown);
}

}  // namespace
}  // namespace Tindral
