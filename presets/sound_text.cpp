// Sound text: preset text read with a check that it named at least one parameter.
#include "presets/sound_text.h"

#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "model/utf8.h"

namespace Tindral {

namespace {
constexpr size_t kMaxNameCharacters = 40;
}

std::optional<SoundText> readSoundText(std::string_view text) {
  if (text.size() > kMaxSoundTextBytes) return std::nullopt;
  // Read a second time over an impossible value to see which ids the text set.
  NormalizedValues seen;
  seen.fill(-1);
  readPresetText(text, seen);
  bool any = false;
  for (const double v : seen) any = any || v != -1;
  if (!any) return std::nullopt;

  SoundText sound;
  sound.values = defaultNormalizedValues();
  readPresetText(text, sound.values);
  for (std::string_view rest = text; !rest.empty();) {
    const size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("name=")) {
      // Shown as a preset's name: at most 40 characters, and never broken UTF-8 from a
      // message the text went through.
      const std::string_view text = line.substr(5);
      for (size_t i = 0, count = 0; i < text.size() && count < kMaxNameCharacters; ++count)
        utf8::append(sound.name, utf8::decode(text, i));
      break;
    }
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  return sound;
}

}  // namespace Tindral
