// The plug-in instance's MPE setting (on or off, the per-note bend range): a setting of
// the instance like its tuning, not of the sound. The controller's side (the editor's
// switch) sends it to the processor as message "TindralMpe" (attributes "on", an int, and
// "range", a float); the component state keeps it as an optional part after the tuning
// part: int32 tag "TMPE", int32 version 1, int32 on, double range. The default setting
// writes nothing, so a stream without MPE is byte for byte what it was before.
// Both sides run on the host's user-interface (control) thread.
#pragma once

#include <cstdint>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace Tindral {

struct MpeSetting {
  static constexpr double kDefaultPerNoteBendRange = 48.0;
  static constexpr double kMaxPerNoteBendRange = 96.0;

  bool on = false;
  double perNoteBendRange = kDefaultPerNoteBendRange;  // semitones, 0..96

  bool isDefault() const { return !on && perNoteBendRange == kDefaultPerNoteBendRange; }
  bool operator==(const MpeSetting&) const = default;
};

inline constexpr const char* kMpeMessageId = "TindralMpe";

// The setting as the processor plays it, reported to the controller as two read-only
// output parameters (as the meters are): a zone message or an RPN 0 reaches only the
// processor, and the editor's switch must show what it plays. Neither automatable nor saved.
namespace MpeOutputId {
enum : int32_t { On = 203, PerNoteBendRange = 204 };
}  // namespace MpeOutputId
inline bool isMpeOutputId(int32_t id) {
  return id == MpeOutputId::On || id == MpeOutputId::PerNoteBendRange;
}
inline double rangeToNormalized(double semitones) {
  return semitones / MpeSetting::kMaxPerNoteBendRange;
}
inline double rangeFromNormalized(double normalized) {
  return (normalized >= 0.0 ? (normalized < 1.0 ? normalized : 1.0) : 0.0) * MpeSetting::kMaxPerNoteBendRange;
}

bool writeMpeMessage(Steinberg::Vst::IMessage* message, const MpeSetting& setting);
// False for another message or a damaged one; a range outside 0..96 or NaN is refused.
bool readMpeMessage(Steinberg::Vst::IMessage* message, MpeSetting& out);

// Appends the part at the stream's position; nothing for the default setting.
bool writeMpeState(Steinberg::IBStream* stream, const MpeSetting& setting);
// Reads the part at the stream's position; false (and the stream where it was) when none
// is there; `out` untouched unless true.
bool readMpeState(Steinberg::IBStream* stream, MpeSetting& out);

}  // namespace Tindral
