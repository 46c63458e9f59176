// Arbitrary bytes through the MIDI file reader. Beyond what the sanitizers catch, every
// file that is read must hold channel messages only, in time order, at finite times.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tools/render/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Tindral::MidiFileParse parse = Tindral::parseMidiFile(std::span<const unsigned char>(data, size));
  if (!parse.messages) {
    if (parse.problem.empty() || parse.problem.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  double last = 0.0;
  for (const Tindral::MidiFileMessage& message : *parse.messages) {
    if (message.status < 0x80 || message.status > 0xEF || message.data1 > 0x7F || message.data2 > 0x7F)
      std::abort();
    if (!std::isfinite(message.seconds) || message.seconds < last) std::abort();
    last = message.seconds;
  }
  return 0;
}
