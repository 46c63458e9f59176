// The host's calls around processing: buses, setup, activation orders, repeated
// initialisation, connection points, process-context requirements.
#include <gtest/gtest.h>

#include <string>

#include "model/params.h"
#include "plugin/meter_params.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "tests/host/host_fixture.h"
#include "tests/support/host_strings.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using Lifecycle = PluginTest;

// Both buses (the stereo output and the event input) switched on or off, as hosts do.
void expectBusesSwitched(IComponent& c, TBool state) {
  EXPECT_EQ(c.activateBus(kAudio, kOutput, 0, state), kResultTrue);
  EXPECT_EQ(c.activateBus(kEvent, kInput, 0, state), kResultTrue);
}

TEST_F(Lifecycle, BusesAreOneStereoOutputAndOneEventInput) {
  IComponent* c = instance_->component();
  EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(c->getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(c->getBusCount(kEvent, kInput), 1);
  EXPECT_EQ(c->getBusCount(kEvent, kOutput), 0);

  struct Bus {
    MediaType type;
    BusDirection direction;
    const char* name;
    int32 channels;
  };
  // The expected channel count is the stereo pair for the audio bus and 16 event channels for the
  // MIDI bus.
  for (const Bus& bus : {Bus{kAudio, kOutput, "Stereo Out", 2}, Bus{kEvent, kInput, "MIDI In", 16}}) {
    SCOPED_TRACE(bus.name);
    BusInfo info;
    ASSERT_EQ(c->getBusInfo(bus.type, bus.direction, 0, info), kResultTrue);
    EXPECT_EQ(narrow(info.name), bus.name);
    EXPECT_EQ(info.channelCount, bus.channels);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
  }
  BusInfo none;
  // Index 1 is the first past the only audio output. The test accepts any refusal code here.
  EXPECT_NE(c->getBusInfo(kAudio, kOutput, 1, none), kResultTrue);

  IAudioProcessor* p = instance_->processor();
  SpeakerArrangement arrangement = 0;
  ASSERT_EQ(p->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
  EXPECT_EQ(arrangement, SpeakerArr::kStereo);
  EXPECT_EQ(p->getLatencySamples(), 0u);
  EXPECT_EQ(p->getTailSamples(), 0u);

  // Off comes first and on second, so the buses end up active.
  for (TBool state : {false, true}) expectBusesSwitched(*c, state);
}

TEST_F(Lifecycle, AcceptsOnlyAStereoOutputArrangement) {
  IAudioProcessor* p = instance_->processor();
  // Two entries, so that the array can stand for two outputs, or its first element for an input
  // and its second for an output.
  SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
  SpeakerArrangement mono = SpeakerArr::kMono;
  SpeakerArrangement surround = SpeakerArr::k51;
  // The refusals vary one thing at a time: a wrong speaker layout, one output too many, an input
  // that does not exist, and no output at all. Only exactly one stereo output and no input is
  // accepted.
  EXPECT_EQ(p->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
  EXPECT_EQ(p->setBusArrangements(nullptr, 0, &surround, 1), kResultFalse);
  EXPECT_EQ(p->setBusArrangements(nullptr, 0, stereo, 2), kResultFalse);
  EXPECT_EQ(p->setBusArrangements(stereo, 1, stereo + 1, 1), kResultFalse);
  EXPECT_EQ(p->setBusArrangements(nullptr, 0, nullptr, 0), kResultFalse);
  EXPECT_EQ(p->setBusArrangements(nullptr, 0, stereo, 1), kResultTrue);
  // Zero is not the stereo arrangement, so a call that wrote nothing would fail the check below.
  SpeakerArrangement arrangement = 0;
  p->getBusArrangement(kOutput, 0, arrangement);
  EXPECT_EQ(arrangement, SpeakerArr::kStereo);
}

TEST_F(Lifecycle, RefusesSixtyFourBitSamples) {
  IAudioProcessor* p = instance_->processor();
  EXPECT_EQ(p->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(p->canProcessSampleSize(kSample64), kResultFalse);
  // The refused setup comes before the accepted one, which also shows that a refusal does not
  // block a later valid setup.
  EXPECT_EQ(instance_->setup(48000.0, 512, kSample64), kResultFalse);
  EXPECT_EQ(instance_->setup(48000.0, 512, kSample32), kResultOk);
}

TEST_F(Lifecycle, AnswersProcessContextRequirements) {
  FUnknownPtr<IProcessContextRequirements> requirements(instance_->component());
  ASSERT_TRUE(requirements);
  EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);  // no tempo or transport needed
}

// Zero crossings per second of the left channel: proportional to the pitch heard.
double crossingsPerSecond(const Stereo& s, double rate) {
  // A sample of exactly zero counts as positive, so silence has no crossings. Dividing by the
  // length in seconds gives the rate: 110 crossings in 12000 samples at 48000 Hz are 440 per
  // second, as for a 220 Hz sine. Overtones can add crossings, so results are only compared with
  // each other.
  int crossings = 0;
  for (size_t i = 1; i < s.left.size(); ++i) {
    if ((s.left[i - 1] < 0.0f) != (s.left[i] < 0.0f)) ++crossings;
  }
  return crossings * rate / static_cast<double>(s.left.size());
}

TEST_F(Lifecycle, PlaysTheSamePitchAtEachSampleRate) {
  double reference = 0.0;
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(rate);
    // Each rate gets its own instance, so no voice or filter state carries over from the rate
    // before.
    auto instance = newInstance();
    ASSERT_EQ(instance->setup(rate, 1024), kResultOk);
    instance->start();
    // The length is fixed in time, not in samples: 11025, 12000 and 24000 frames. Each run thus
    // covers the same part of the note, including its start.
    const auto frames = static_cast<int32_t>(0.25 * rate);
    const Stereo s = instance->render(frames, 1024, {{0, 57, 0.8f, true}});
    // Silence would leave the reference at zero and make the ratio below meaningless, so the test
    // stops here.
    ASSERT_GT(rms(s.left), 1e-3);
    const double c = crossingsPerSecond(s, rate);
    // The first rate becomes the reference and compares with itself as 1. A semitone changes the
    // pitch by about 6 percent, so the 5 percent tolerance is narrower than one semitone.
    if (reference == 0.0) reference = c;
    EXPECT_NEAR(c / reference, 1.0, 0.05);
  }
}

TEST_F(Lifecycle, ActivationInBothOrdersAndNoVoiceSurvivesDeactivation) {
  ASSERT_EQ(instance_->setup(kTestRate, 512), kResultOk);
  IComponent* c = instance_->component();
  IAudioProcessor* p = instance_->processor();

  // These calls go straight to the interfaces instead of through the instance's start(), because
  // their order is what is being tested.
  EXPECT_EQ(c->setActive(true), kResultOk);
  EXPECT_EQ(p->setProcessing(true), kResultOk);
  // The note gets no note-off, so its voice is still held when the component is deactivated below.
  Stereo s = instance_->render(4096, 512, {{0, 60, 1.0f, true}});
  EXPECT_GT(rms(s.left), 1e-3);
  // Torn down the other way round: deactivated first, processing switched off after.
  EXPECT_EQ(c->setActive(false), kResultOk);
  EXPECT_EQ(p->setProcessing(false), kResultOk);

  // No new setup is made: the one at the top has to hold across deactivation.
  EXPECT_EQ(c->setActive(true), kResultOk);
  EXPECT_EQ(p->setProcessing(true), kResultOk);
  s = instance_->render(4096, 512);
  // Exact zero is intended. With no events in this render, any sound could only come from
  // something kept from before the deactivation.
  EXPECT_EQ(rms(s.left), 0.0);
  EXPECT_EQ(rms(s.right), 0.0);
  EXPECT_EQ(p->setProcessing(false), kResultOk);
  EXPECT_EQ(c->setActive(false), kResultOk);
}

TEST_F(Lifecycle, InitializeAndTerminateFourTimes) {
  // terminate and initialize work on the same objects, so both pointers are fetched once and stay
  // in use through all rounds.
  IComponent* c = instance_->component();
  IEditController* e = instance_->controller();
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // Hosts switch the buses off before terminating and on again after initialising.
    expectBusesSwitched(*c, false);
    // Return codes are checked in every round, since something left over from one round may only
    // make a later initialize fail.
    EXPECT_EQ(c->terminate(), kResultOk);
    EXPECT_EQ(e->terminate(), kResultOk);
    ASSERT_EQ(c->initialize(instance_->hostContext()), kResultOk);
    ASSERT_EQ(e->initialize(instance_->hostContext()), kResultOk);
    expectBusesSwitched(*c, true);

    EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kInput), 1);
    // The rows, the meters, the program, the hidden MIDI channels, the MPE setting played.
    EXPECT_EQ(e->getParameterCount(), kParamCount + kMeterCount + 1 + 93 + 2);
  }
  // A second initialize without terminate is refused.
  EXPECT_NE(c->initialize(instance_->hostContext()), kResultOk);

  // Still plays after all that.
  auto s = playNote(*instance_);
  // playNote sets up and starts the instance if it is not running, so this covers the whole path
  // to sound after the last initialize.
  EXPECT_GT(rms(s.left), 1e-3);
}

TEST_F(Lifecycle, ConnectionPointsConnectBothWaysAndDisconnect) {
  // The fixture's instance is connected already; a second connect is refused.
  FUnknownPtr<IConnectionPoint> processorPoint(instance_->component());
  FUnknownPtr<IConnectionPoint> controllerPoint(instance_->controller());
  ASSERT_TRUE(processorPoint && controllerPoint);
  EXPECT_EQ(processorPoint->connect(controllerPoint), kResultFalse);
  // Each side keeps its own link to the other, so disconnecting takes one call per side.
  EXPECT_EQ(processorPoint->disconnect(controllerPoint), kResultOk);
  EXPECT_EQ(controllerPoint->disconnect(processorPoint), kResultOk);
  // The processor's link is already gone, so the same call that succeeded above is now refused.
  EXPECT_EQ(processorPoint->disconnect(controllerPoint), kResultFalse);
  // Connecting again shows that a disconnected point is free for a new partner, and leaves the
  // pair linked as the fixture handed it over.
  EXPECT_EQ(processorPoint->connect(controllerPoint), kResultOk);
  EXPECT_EQ(controllerPoint->connect(processorPoint), kResultOk);
}

}  // namespace
}  // namespace Tindral::test
