// RpnParser: the registered parameter numbers (RPN) of MIDI's control changes, as every
// front end that hears raw controllers reads them: each channel keeps its selection (CC 101
// and CC 100), an NRPN selection (CC 99, CC 98) deselects it, and a data entry (CC 6) of a
// selected RPN is a completed message. Plain data of fixed size; one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace Tindral {

class RpnParser {
 public:
  // The registered parameters the instrument acts on (MSB 0).
  static constexpr int32_t kPitchBendSensitivity = 0;  // data: semitones
  static constexpr int32_t kMpeConfiguration = 6;      // data: member channels, 0 ends the zone

  struct Message {
    int32_t channel;    // 0..15
    int32_t parameter;  // MSB * 128 + LSB
    int32_t value;      // the data entry's MSB, 0..127
  };

  // A control change on `channel` (0..15); the message when it completes one.
  std::optional<Message> controlChange(int32_t channel, int32_t controller, int32_t value);
  // Every channel without a selection, as at the start.
  void reset() { *this = RpnParser{}; }

 private:
  static constexpr int16_t kNull = 127;  // no parameter selected (RPN 127/127)
  static constexpr std::array<int16_t, 16> filled(int16_t v) {
    std::array<int16_t, 16> a{};
    a.fill(v);
    return a;
  }
  std::array<int16_t, 16> msb_ = filled(kNull);
  std::array<int16_t, 16> lsb_ = filled(kNull);
};

}  // namespace Tindral
