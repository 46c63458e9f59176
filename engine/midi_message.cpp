// The MIDI channel messages the engine understands, mapped onto its calls.
#include "engine/midi_message.h"

#include <algorithm>

#include "engine/engine.h"
#include "model/params.h"

namespace Tindral {

namespace {
// Dispatches on the status byte's high nibble, so all sixteen channels drive the one engine. The
// switch repeats the kinds the predicate accepts; a kind added to one must be added to the other.
constexpr float kVelocityScale = 0.007874016f;             // 1/127 as a float
constexpr double kControllerScale = 0.007874015748031496;  // 1/127
constexpr double kBendScale = 1.0 / 8192.0;
}  // namespace

bool isEngineMidiMessage(uint8_t status) {
  const auto kind = static_cast<uint8_t>(status & 0xF0);
  return kind == 0x80 || kind == 0x90 || kind == 0xB0 || kind == 0xE0;
}

void applyMidiMessage(Engine& engine, uint8_t status, uint8_t data1, uint8_t data2) {
  // Keeps seven bits, so notes and values stay within 0..127 even if a byte arrives with its top
  // bit set.
  const uint8_t d1 = data1 & 0x7F;
  const uint8_t d2 = data2 & 0x7F;
  switch (status & 0xF0) {
    case 0x90:
      if (d2 > 0) {
        engine.noteOn(d1, static_cast<float>(d2) * kVelocityScale, -1);
      } else {
        engine.noteOff(d1, -1);
      }
      break;
    case 0x80:
      engine.noteOff(d1, -1);
      break;
    case 0xB0:
      if (d1 == 1) {
        engine.setParam(ParamId::ModWheel, d2 * kControllerScale);
      } else if (d1 == 64) {
        engine.setParam(ParamId::SustainPedal, d2 >= 64 ? 1.0 : 0.0);
      } else if (d1 == 120 || d1 == 123) {
        engine.reset();
      }
      break;
    case 0xE0: {
      // The second byte is the high half: 64 and 0 give 8192, hence 0.0; 127 and 127 give 16383,
      // hence about 0.99988, just short of 1.
      const double bend = static_cast<double>((d2 << 7) | d1) * kBendScale - 1.0;
      engine.setParam(ParamId::PitchBend, std::clamp(bend, -1.0, 1.0));
      break;
    }
    default:
      break;
  }
}

}  // namespace Tindral
