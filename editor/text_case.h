// Capitals for the editor's captions (knob names, the preset list's category headers).
// ASCII letters only: every caption is ASCII, and a user's UTF-8 text passes unchanged.
#pragma once

#include <string>

namespace Tindral {

inline std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace Tindral
