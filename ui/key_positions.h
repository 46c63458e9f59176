// Key positions: the character a US layout puts on a key, found from where the key sits
// (its Linux input key number), so that code can follow the hand's shape on the keyboard
// instead of the letters of whatever layout is active.
#pragma once

#include <cstdint>

namespace Tindral::ui {

// The unshifted US-layout character of the key at this position: 'a' for KEY_A (30), ';'
// for KEY_SEMICOLON, '1' for KEY_1 ... (letters, digits and the punctuation of the main
// block); 0 for every other key and for 0 (position unknown).
char32_t usLayoutCharacter(uint32_t keyCode);

}  // namespace Tindral::ui
