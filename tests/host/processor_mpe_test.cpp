// The processor's MPE setting, linked in directly: the controller's message sets it, a
// damaged one or another message does not, and the state part is written only when the
// setting is not the default, after the tuning part, where an older reader stops before it.
#include <gtest/gtest.h>

#include <cmath>

#include "plugin/mpe_setting.h"
#include "plugin/processor.h"
#include "plugin/tuning_state.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(ProcessorMpe, TheMessageSetsTheSettingAndDamagedOnesChangeNothing) {
  HostApplication host;
  auto p = owned(new Processor());
  ASSERT_EQ(p->initialize(&host), kResultOk);
  EXPECT_EQ(p->mpeSetting(), MpeSetting{});

  auto message = owned(new HostMessage());
  ASSERT_TRUE(writeMpeMessage(message, {true, 24.0}));
  EXPECT_EQ(p->notify(message), kResultOk);
  EXPECT_EQ(p->mpeSetting(), (MpeSetting{true, 24.0}));

  for (double range : {-1.0, 97.0, std::nan("")}) {
    auto bad = owned(new HostMessage());
    writeMpeMessage(bad, {false, range});
    EXPECT_NE(p->notify(bad), kResultOk) << range;
  }
  EXPECT_EQ(p->mpeSetting(), (MpeSetting{true, 24.0}));
  p->terminate();
}

TEST(ProcessorMpe, TheStatePartFollowsTheTuningAndRoundTrips) {
  HostApplication host;
  auto p = owned(new Processor());
  ASSERT_EQ(p->initialize(&host), kResultOk);
  std::string error;
  ASSERT_TRUE(p->setTuning({"Five", "Five\n5\n240.0\n480.0\n720.0\n960.0\n2/1\n", ""}, error)) << error;
  p->setMpeSetting({true, 12.0});
  auto stream = owned(new MemoryStream());
  ASSERT_EQ(p->getState(stream), kResultOk);

  // A reader that knows the entries and the tuning reads both and stops before the part.
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  ComponentStateValues values;
  ASSERT_TRUE(readComponentState(stream, values));
  TuningSource tuning;
  ASSERT_EQ(readTuningState(stream, tuning), TuningStateRead::Read);
  EXPECT_EQ(tuning.name, "Five");

  auto q = owned(new Processor());
  ASSERT_EQ(q->initialize(&host), kResultOk);
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(q->setState(stream), kResultOk);
  EXPECT_EQ(q->mpeSetting(), (MpeSetting{true, 12.0}));
  EXPECT_EQ(q->tuningName(), "Five");

  // A stream without the part restores the default.
  p->setMpeSetting({});
  auto plain = owned(new MemoryStream());
  ASSERT_EQ(p->getState(plain), kResultOk);
  plain->seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(q->setState(plain), kResultOk);
  EXPECT_EQ(q->mpeSetting(), MpeSetting{});
  p->terminate();
  q->terminate();
}

}  // namespace
}  // namespace Tindral::test
