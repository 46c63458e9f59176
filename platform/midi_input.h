// MIDI input as the standalone program sees it: a list of input devices, each opened on
// its own (a device that refuses counts as busy), whose messages arrive as three-byte
// channel messages packed into one word: status in bits 0..7, first data byte in bits
// 8..15, second in bits 16..23. The ALSA sequencer stands behind it in the program
// (alsa_midi_input.h); the tests feed a source of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tindral::platform {

// Receives the messages of every opened device, one at a time, on one thread of the back
// end's (the same thread for every device, so the receiver may hand them on through a
// single-producer queue). Must not block.
class MidiReceiver {
 public:
  virtual ~MidiReceiver() = default;
  virtual void midiMessage(uint32_t word) = 0;
};

// An opened device: messages flow between start() and stop(); destroying it closes it.
class MidiInputPort {
 public:
  virtual ~MidiInputPort() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
};

class MidiInputs {
 public:
  virtual ~MidiInputs() = default;
  // The number of devices present; asked again after every device, as devices may come
  // and go while they are opened.
  virtual int deviceCount() = 0;
  // UTF-8 product name of device `index` (empty when it has gone).
  virtual std::string deviceName(int index) = 0;
  // Opens device `index` for `receiver` (which outlives the port); null when the device is
  // busy or gone.
  virtual std::unique_ptr<MidiInputPort> open(int index, MidiReceiver& receiver) = 0;
  // What tells device `index` from the others even when two share a name, and stays the
  // same while it is plugged in (the name by default).
  virtual std::string deviceId(int index) { return deviceName(index); }
  // A descriptor that turns readable when devices came or went (-1: never), for the
  // program's loop to watch; takeChanges() clears it and says whether anything changed.
  virtual int changeFd() { return -1; }
  virtual bool takeChanges() { return false; }
};

// The word of a three-byte channel message.
constexpr uint32_t midiWord(uint8_t status, uint8_t data1, uint8_t data2) {
  return uint32_t{status} | (uint32_t{data1} << 8) | (uint32_t{data2} << 16);
}

// The word of a channel message given as its bytes (a sound server's MIDI event), or 0 for
// anything else: system messages, a data byte first, a message cut short.
constexpr uint32_t midiWordOfBytes(const uint8_t* bytes, size_t size) {
  if (size < 1 || bytes[0] < 0x80 || bytes[0] >= 0xF0) return 0;
  const uint8_t kind = bytes[0] & 0xF0;
  const size_t needed = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
  if (size < needed) return 0;
  return midiWord(bytes[0], bytes[1] & 0x7F, needed == 3 ? bytes[2] & 0x7F : 0);
}

}  // namespace Tindral::platform
