// MIDI input as the standalone program sees it: a list of input devices, each opened on
// its own (a device that refuses counts as busy), whose messages arrive as three-byte
// channel messages packed into one word: status in bits 0..7, first data byte in bits
// 8..15, second in bits 16..23. The ALSA sequencer stands behind it in the program
// (alsa_midi_input.h); the tests feed a source of their own.
#pragma once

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
};

// The word of a three-byte channel message.
constexpr uint32_t midiWord(uint8_t status, uint8_t data1, uint8_t data2) {
  return uint32_t{status} | (uint32_t{data1} << 8) | (uint32_t{data2} << 16);
}

}  // namespace Tindral::platform
