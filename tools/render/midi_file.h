// A strict reader of standard MIDI files (types 0 and 1): the channel messages of every
// track merged into one list in time order, each at its time in seconds from the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Tindral {

// Larger files are refused before they are read. Sixteen mebibytes hold millions of events,
// far more than the longest render needs.
inline constexpr size_t kMaxMidiFileBytes = size_t{16} << 20;

// One channel message as it stands in the file (status with its channel bits).
struct MidiFileMessage {
  double seconds = 0.0;
  uint8_t status = 0;  // 0x80..0xEF
  uint8_t data1 = 0;
  uint8_t data2 = 0;  // 0 for the one-byte messages (program change, channel pressure)
};

struct MidiFileParse {
  std::optional<std::vector<MidiFileMessage>> messages;  // in time order
  std::string problem;  // what is wrong, without the file name, when messages is empty
};

// Reads the bytes of a whole file. The header chunk comes first and gives the type, the
// number of track chunks and the time division (ticks per quarter note, or SMPTE frames
// per second and ticks per frame). Chunks of other kinds are skipped by their length; bytes
// after the last declared track that form no whole chunk are ignored. Tracks hold delta-timed events with
// running status; system exclusive (F0 and the F7 escape form) and meta events of any length are skipped,
// tempo changes (from any track) set the pace of metrical files. Anything that does not fit these rules is
// refused with the place and the reason.
MidiFileParse parseMidiFile(std::span<const unsigned char> bytes);

// Opens and reads the file at `path` (refusing folders and files over kMaxMidiFileBytes
// before reading them), then parses it. Every problem comes back as one line naming the
// file and what is wrong with it.
MidiFileParse loadMidiFile(const std::string& path);

}  // namespace Tindral
