// The main block of a US keyboard, row by row, in Linux input key numbers.
#include "ui/key_positions.h"

#include <string_view>

namespace Tindral::ui {

namespace {

struct Row {
  uint32_t firstKeyCode;
  std::string_view characters;
};

// KEY_1 (2) to KEY_EQUAL (13), KEY_Q (16) to KEY_RIGHTBRACE (27), KEY_A (30) to KEY_GRAVE
// (41), KEY_BACKSLASH (43) to KEY_SLASH (53).
constexpr Row kRows[] = {
    {2, "1234567890-="},
    {16, "qwertyuiop[]"},
    {30, "asdfghjkl;'`"},
    {43, "\\zxcvbnm,./"},
};

}  // namespace

char32_t usLayoutCharacter(uint32_t keyCode) {
  for (const Row& row : kRows) {
    if (keyCode >= row.firstKeyCode && keyCode < row.firstKeyCode + row.characters.size())
      return static_cast<char32_t>(row.characters[keyCode - row.firstKeyCode]);
  }
  return 0;
}

}  // namespace Tindral::ui
