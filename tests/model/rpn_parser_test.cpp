// The RPN parser every front end shares: a data entry completes a message only after a
// selection on its own channel; an NRPN selection, the null parameter and other
// controllers complete nothing.
#include "model/rpn_parser.h"

#include <gtest/gtest.h>

namespace Tindral {
namespace {

TEST(RpnParser, ADataEntryCompletesTheSelectionOfItsOwnChannel) {
  RpnParser rpn;
  EXPECT_FALSE(rpn.controlChange(0, 6, 15));  // nothing selected yet
  EXPECT_FALSE(rpn.controlChange(0, 101, 0));
  EXPECT_FALSE(rpn.controlChange(0, 100, 6));
  EXPECT_FALSE(rpn.controlChange(3, 6, 24));  // another channel selected nothing
  const auto zone = rpn.controlChange(0, 6, 15);
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->channel, 0);
  EXPECT_EQ(zone->parameter, RpnParser::kMpeConfiguration);
  EXPECT_EQ(zone->value, 15);
  // The selection stays for further data entries (a controller may send only those).
  EXPECT_EQ(rpn.controlChange(0, 6, 3)->value, 3);
  // Another selection on channel 4 is its own.
  rpn.controlChange(3, 101, 0);
  rpn.controlChange(3, 100, 0);
  EXPECT_EQ(rpn.controlChange(3, 6, 24)->parameter, RpnParser::kPitchBendSensitivity);
  EXPECT_EQ(rpn.controlChange(0, 6, 2)->parameter, RpnParser::kMpeConfiguration);
}

TEST(RpnParser, NrpnTheNullParameterAndBadChannelsCompleteNothing) {
  RpnParser rpn;
  rpn.controlChange(1, 101, 0);
  rpn.controlChange(1, 100, 0);
  rpn.controlChange(1, 99, 5);  // an NRPN selection takes the data entries
  EXPECT_FALSE(rpn.controlChange(1, 6, 12));
  rpn.controlChange(1, 101, 127);
  rpn.controlChange(1, 100, 127);  // the null parameter: nothing selected
  EXPECT_FALSE(rpn.controlChange(1, 6, 12));
  EXPECT_FALSE(rpn.controlChange(16, 101, 0));
  EXPECT_FALSE(rpn.controlChange(-1, 6, 0));
  rpn.controlChange(2, 101, 0);
  rpn.controlChange(2, 100, 0);
  rpn.reset();
  EXPECT_FALSE(rpn.controlChange(2, 6, 12));
}

}  // namespace
}  // namespace Tindral
