// Standard MIDI files read into engine events at sample positions, and the mapping of one
// channel message onto the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tindral {

class Engine;

// One channel message (channel bits dropped) at its frame position after the file's start.
struct MidiEvent {
  int64_t frame = 0;
  uint8_t status = 0;  // 0x80, 0x90, 0xB0 or 0xE0
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

struct MidiReadResult {
  std::optional<std::vector<MidiEvent>> events;  // in time order
  std::string error;                             // one line, when events is empty
};

// Reads a type 0 or type 1 file. Positions are round(seconds x rate); only the messages
// the engine acts on (notes, controllers, pitch bend) are kept, from every channel.
// A missing, damaged or too long file gives an error, never a crash.
MidiReadResult readMidiFile(const std::string& path, int32_t sampleRate);

// Applies one message as the standalone program's MIDI input does: note on (velocity / 127,
// velocity 0 is a note off), note off, controller 1 to Mod Wheel, 64 to Sustain Pedal,
// 120 and 123 to an engine reset, pitch bend to Pitch Bend. Everything else is ignored.
void applyMidiEvent(Engine& engine, const MidiEvent& event);

}  // namespace Tindral
