// The MPE zone's RPN messages.
#include "app/mpe_zone.h"

#include <algorithm>

namespace Tindral {

MpeZone::Change MpeZone::controlChange(int32_t channel, int32_t controller, int32_t value) {
  const std::optional<RpnParser::Message> rpn = rpn_.controlChange(channel, controller, value);
  if (!rpn) return Change::kNone;
  if (rpn->parameter == RpnParser::kMpeConfiguration && channel == 0) {
    // The lower zone's master channel: 0 members ends the zone.
    const int32_t members = std::min(rpn->value, kMaxMembers);
    if (members > 0) members_.store(members, std::memory_order_relaxed);
    enabled_.store(members > 0, std::memory_order_relaxed);
    return Change::kZone;
  }
  if (rpn->parameter != RpnParser::kPitchBendSensitivity) return Change::kNone;
  if (isMember(channel)) {
    setPerNoteBendRange(rpn->value);
    return Change::kPerNoteBendRange;
  }
  if (channel == 0) {
    // The sound's bend range goes from 1 to 24 semitones.
    masterBendRange_ = std::clamp(rpn->value, 1, 24);
    return Change::kMasterBendRange;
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
