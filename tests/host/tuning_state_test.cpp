// The instance's tuning through the host interfaces: a tuning message retunes the
// processor, the component state carries the tuning after the parameter entries (which a
// reader of the entries alone, the controller's, passes over), a state without it restores
// the standard tuning, and bad tunings or damaged states change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/params.h"
#include "plugin/tuning_message.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "tests/host/host_fixture.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

const char* const kNineteen =
    "! 19 equal steps\n19-EDO\n19\n63.157895\n126.315789\n189.473684\n252.631579\n315.789474\n378.947368\n"
    "442.105263\n505.263158\n568.421053\n631.578947\n694.736842\n757.894737\n821.052632\n884.210526\n"
    "947.368421\n1010.526316\n1073.684211\n1136.842105\n2/1\n";

class TuningState : public PluginTest {
 protected:
  // Sends a tuning message to the component, as the controller's side does.
  tresult sendTuning(PluginInstance& instance, const TuningSource& tuning) {
    FUnknownPtr<IHostApplication> host(instance.hostContext());
    EXPECT_TRUE(host);
    IMessage* message = nullptr;
    TUID iid;
    std::memcpy(iid, IMessage::iid, sizeof(TUID));
    if (!host || host->createInstance(iid, iid, reinterpret_cast<void**>(&message)) != kResultOk)
      return kResultFalse;
    // The message as the controller's side writes it (writeTuningMessage: empty texts left out).
    message->setMessageID(kTuningMessageId);
    IAttributeList* attributes = message->getAttributes();
    const std::pair<const char*, const std::string*> texts[] = {
        {"name", &tuning.name}, {"scl", &tuning.scaleText}, {"kbm", &tuning.mapText}};
    for (const auto& [key, text] : texts) {
      if (!text->empty()) attributes->setBinary(key, text->data(), static_cast<uint32>(text->size()));
    }
    FUnknownPtr<IConnectionPoint> point(instance.component());
    const tresult result = point ? point->notify(message) : kResultFalse;
    message->release();
    return result;
  }
};

TEST_F(TuningState, AMessageRetunesAndTheStateCarriesTheTuningToAnotherInstance) {
  const Stereo standard = playNote(*newInstance(), 61);
  ASSERT_EQ(sendTuning(*instance_, {"19-EDO", kNineteen, ""}), kResultOk);
  const Stereo tuned = playNote(*instance_, 61);
  EXPECT_GT(maxDifference(standard, tuned), 1e-3);

  const std::vector<uint8_t> state = instance_->componentState();
  ASSERT_GT(state.size(), 836u);
  EXPECT_EQ(std::memcmp(state.data() + 836, "TTUN", 4), 0);
  auto other = newInstance();
  other->restore(state);
  // The controller reads the entries and passes over the tuning.
  EXPECT_EQ(other->controller()->setComponentState(streamOf(state)), kResultOk);
  EXPECT_EQ(other->componentState(), state);
  EXPECT_EQ(maxDifference(playNote(*other, 61), tuned), 0.0);

  // A state written without a tuning (the standard tuning's, or any older one) restores the
  // standard tuning.
  const std::vector<uint8_t> plain = newInstance()->componentState();
  ASSERT_EQ(plain.size(), 836u);
  other->restore(plain);
  EXPECT_EQ(other->componentState(), plain);
  auto fresh = newInstance();
  EXPECT_EQ(maxDifference(playNote(*other, 61), playNote(*fresh, 61)), 0.0);
}

TEST_F(TuningState, BadTuningsAndDamagedTuningPartsChangeNothing) {
  ASSERT_EQ(sendTuning(*instance_, {"19-EDO", kNineteen, ""}), kResultOk);
  const std::vector<uint8_t> tuned = instance_->componentState();

  EXPECT_EQ(sendTuning(*instance_, {"bad", "bad\n2\n100.0\n", ""}), kResultFalse);
  EXPECT_EQ(sendTuning(*instance_, {"bad", kNineteen, "1\n0\n127\n60\n69\n440.0\n1\nx\n"}), kResultFalse);
  EXPECT_EQ(instance_->componentState(), tuned);

  // A state whose tuning part is cut short: the entries apply, the tuning stays.
  auto other = newInstance();
  std::vector<uint8_t> state = other->componentState();
  const double cutoff = 0.4;
  std::memcpy(state.data() + 12 + 12 * ParamId::FilterCutoff, &cutoff, sizeof cutoff);
  std::vector<uint8_t> cut = state;
  cut.insert(cut.end(), tuned.begin() + 836, tuned.end() - 10);
  EXPECT_EQ(instance_->component()->setState(streamOf(cut)), kResultFalse);
  std::vector<uint8_t> expected = state;
  expected.insert(expected.end(), tuned.begin() + 836, tuned.end());
  EXPECT_EQ(instance_->componentState(), expected);

  // A stored tuning whose text no longer reads is refused the same way.
  std::vector<uint8_t> unreadable = state;
  const char part[] = "TTUN\x01\0\0\0\x03\0\0\0bad\x05\0\0\0x\n0\n\n\0\0\0\0";
  unreadable.insert(unreadable.end(), part, part + sizeof part - 1);
  EXPECT_EQ(instance_->component()->setState(streamOf(unreadable)), kResultFalse);
  EXPECT_EQ(instance_->componentState(), expected);
}

}  // namespace
}  // namespace Tindral::test
