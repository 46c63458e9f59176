// The MPE zone's RPN messages.
#include "app/mpe_zone.h"

#include <algorithm>

namespace Tindral {

namespace {
constexpr int32_t kDataEntryMsb = 6;
constexpr int32_t kRpnLsb = 100;
constexpr int32_t kRpnMsb = 101;
constexpr int32_t kNrpnLsb = 98;
constexpr int32_t kNrpnMsb = 99;
constexpr int32_t kPitchBendSensitivity = 0;  // RPN 0/0
constexpr int32_t kMpeConfiguration = 6;      // RPN 0/6
}  // namespace

MpeZone::Change MpeZone::controlChange(int32_t channel, int32_t controller, int32_t value) {
  if (channel < 0 || channel > 15) return Change::kNone;
  const auto c = static_cast<size_t>(channel);
  switch (controller) {
    case kRpnMsb:
      rpnMsb_[c] = static_cast<int16_t>(value);
      return Change::kNone;
    case kRpnLsb:
      rpnLsb_[c] = static_cast<int16_t>(value);
      return Change::kNone;
    case kNrpnMsb:
    case kNrpnLsb:
      // An NRPN selection deselects the RPN: the next data entry is not ours.
      rpnMsb_[c] = kNull;
      rpnLsb_[c] = kNull;
      return Change::kNone;
    case kDataEntryMsb:
      break;
    default:
      return Change::kNone;
  }
  if (rpnMsb_[c] != 0) return Change::kNone;
  if (rpnLsb_[c] == kMpeConfiguration && channel == 0) {
    // The lower zone's master channel: 0 members ends the zone.
    const int32_t members = std::min(value, kMaxMembers);
    if (members > 0) members_.store(members, std::memory_order_relaxed);
    enabled_.store(members > 0, std::memory_order_relaxed);
    return Change::kZone;
  }
  if (rpnLsb_[c] == kPitchBendSensitivity && isMember(channel)) {
    setPerNoteBendRange(value);
    return Change::kPerNoteBendRange;
  }
  return Change::kNone;
}

void MpeZone::setEnabled(bool on) {
  if (on) members_.store(kMaxMembers, std::memory_order_relaxed);
  enabled_.store(on, std::memory_order_relaxed);
}

void MpeZone::setPerNoteBendRange(double semitones) {
  // NaN and values beyond 96 semitones are no range a controller means.
  perNoteBendRange_.store(semitones >= 0.0 ? std::min(semitones, 96.0) : kDefaultPerNoteBendRange,
                          std::memory_order_relaxed);
}

}  // namespace Tindral
