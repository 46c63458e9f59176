// Note names for labels and file names.
#include "model/note_name.h"

namespace Tindral {

std::string noteName(int32_t note) {
  static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  std::string name = kNames[((note % 12) + 12) % 12];
  name += std::to_string(note / 12 - 2);
  return name;
}

}  // namespace Tindral
