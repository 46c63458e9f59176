// The processor's tuning hook, linked in directly: the tuning message written by the
// controller's side sets it, its name is readable, and other messages are not taken for it.
#include <gtest/gtest.h>

#include <string>

#include "plugin/processor.h"
#include "plugin/tuning_message.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(ProcessorTuning, TheMessageSetsTheTuningAndItsNameIsReadable) {
  HostApplication host;
  auto p = owned(new Processor());
  ASSERT_EQ(p->initialize(&host), kResultOk);
  EXPECT_EQ(p->tuningName(), "12-TET (standard)");

  auto message = owned(new HostMessage());
  const TuningSource tuning{"Pelog", "Pelog\n2\n120.0\n2/1\n", ""};
  ASSERT_TRUE(writeTuningMessage(message, tuning));
  EXPECT_EQ(p->notify(message), kResultOk);
  EXPECT_EQ(p->tuningName(), "Pelog");
  EXPECT_EQ(p->tuning().scaleText, tuning.scaleText);

  // A refused tuning keeps the last one and says why.
  std::string error;
  EXPECT_FALSE(p->setTuning({"bad", "bad\n1\n-100.0\n", ""}, error));
  EXPECT_EQ(error, "scale: line 3: the last pitch is the period and must lie above 1/1");
  EXPECT_EQ(p->tuningName(), "Pelog");

  // Another message is not a tuning; an empty scale is the standard tuning.
  auto other = owned(new HostMessage());
  other->setMessageID("SomethingElse");
  EXPECT_NE(p->notify(other), kResultOk);
  EXPECT_EQ(p->tuningName(), "Pelog");
  ASSERT_TRUE(p->setTuning({}, error));
  EXPECT_EQ(p->tuningName(), "12-TET (standard)");
  p->terminate();
}

}  // namespace
}  // namespace Tindral::test
