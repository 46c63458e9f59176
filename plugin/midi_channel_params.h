// The hidden parameters through which a VST 3 host hands the processor the MIDI that
// reaches plug-ins only as parameter changes (IMidiMapping): each member channel's (2..16)
// pitch bend, channel pressure and CC 74 (slide), and every channel's RPN selection and data
// entry, which carry the MPE zone's configuration message (master channel) and the bend
// ranges (RPN 0: the master's on channel 1, the per-note range on a member). They are neither saved
// nor automatable nor shown; ids lie far above the sound's parameters. Constant data and
// pure functions: any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace Tindral::midiChannelParams {

enum class Kind : int32_t { kBend = 0, kPressure = 1, kSlide = 2, kRpnMsb = 3, kRpnLsb = 4, kDataEntry = 5 };

inline constexpr uint32_t kBase = 100000;
inline constexpr int32_t kChannels = 16;
inline constexpr int32_t kKinds = 6;
// Bend, pressure and slide of channels 1..15 (0-based), and RPN and data entry of all 16.
inline constexpr int32_t kCount = 3 * (kChannels - 1) + 3 * kChannels;

// The id of a kind on a 0-based channel (bend, pressure, slide: 1..15; the RPN kinds: 0..15).
constexpr uint32_t idOf(Kind kind, int32_t channel) {
  return kBase + static_cast<uint32_t>(kind) * kChannels + static_cast<uint32_t>(channel);
}

struct Target {
  Kind kind;
  int32_t channel;  // 0-based
};

// What an id stands for; nothing for any other id.
constexpr std::optional<Target> targetOf(uint32_t id) {
  if (id < kBase || id >= kBase + kKinds * kChannels) return std::nullopt;
  const auto kind = static_cast<Kind>((id - kBase) / kChannels);
  const auto channel = static_cast<int32_t>((id - kBase) % kChannels);
  const bool perMember = kind == Kind::kBend || kind == Kind::kPressure || kind == Kind::kSlide;
  if (perMember && channel == 0) return std::nullopt;
  return Target{kind, channel};
}

}  // namespace Tindral::midiChannelParams
