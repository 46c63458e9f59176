// The RPN selection of each channel and its data entries.
#include "model/rpn_parser.h"

namespace Tindral {

namespace {
constexpr int32_t kDataEntryMsb = 6;
constexpr int32_t kNrpnLsb = 98;
constexpr int32_t kNrpnMsb = 99;
constexpr int32_t kRpnLsb = 100;
constexpr int32_t kRpnMsb = 101;
}  // namespace

std::optional<RpnParser::Message> RpnParser::controlChange(int32_t channel, int32_t controller,
                                                           int32_t value) {
  if (channel < 0 || channel > 15) return std::nullopt;
  const auto c = static_cast<size_t>(channel);
  const auto v = static_cast<int16_t>(value & 0x7F);
  switch (controller) {
    case kRpnMsb:
      msb_[c] = v;
      return std::nullopt;
    case kRpnLsb:
      lsb_[c] = v;
      return std::nullopt;
    case kNrpnMsb:
    case kNrpnLsb:
      // An NRPN selection deselects the RPN: the next data entry is not ours.
      msb_[c] = kNull;
      lsb_[c] = kNull;
      return std::nullopt;
    case kDataEntryMsb:
      // The null parameter (127/127) is "nothing selected".
      if (msb_[c] == kNull && lsb_[c] == kNull) return std::nullopt;
      return Message{channel, msb_[c] * 128 + lsb_[c], v};
    default:
      return std::nullopt;
  }
}

}  // namespace Tindral
