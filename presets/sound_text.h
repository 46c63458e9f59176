// Sound text: a sound as the text of a preset file, for the clipboard. Reading is stricter
// than reading a file: text that holds no usable parameter line is no sound at all, so
// pasting a chat message or a path changes nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/params.h"

namespace Tindral {

// As much text as a preset file may hold (the small-file limit of the presets folder).
inline constexpr size_t kMaxSoundTextBytes = size_t{1} << 20;

struct SoundText {
  NormalizedValues values{};  // over the defaults, as a preset file is read
  std::string name;           // the "name=" line's, or empty
};

// None for text above kMaxSoundTextBytes or without a single parameter line.
std::optional<SoundText> readSoundText(std::string_view text);

}  // namespace Tindral
