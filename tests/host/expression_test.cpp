// Per-note expression through the bundle as a host drives it: the note expressions the
// controller offers and their texts, tuning, volume and pan events acting on one voice,
// MPE through the host's MIDI mapping (the zone message turns it on, member channels bend
// their own notes, without it a channel's bend is the global one), and the MPE setting
// kept in the component state.
#include <cmath>

#include "pluginterfaces/vst/ivstnoteexpression.h"
#include "tests/host/host_fixture.h"
#include "tests/host/host_objects.h"
#include "tests/support/host_strings.h"
#include "tests/support/tone_level.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr ParamID kBendOf2 = 100001;  // the hidden bend of MIDI channel 2 (0-based 1)
constexpr ParamID kBendOf3 = 100002;
constexpr ParamID kRpnMsb = 100048;
constexpr ParamID kRpnLsb = 100064;
constexpr ParamID kDataEntry = 100080;
// The processor's report of the MPE setting it plays.
constexpr ParamID kMpeOnReport = 203;
constexpr ParamID kBendRangeReport = 204;

double hzOf(double pitch) {
  return 440.0 * std::exp2((pitch - 69.0) / 12.0);
}

Event noteOn(int16 pitch, int32 noteId, int16 channel = 0) {
  Event e{};
  e.type = Event::kNoteOnEvent;
  e.noteOn.channel = channel;
  e.noteOn.pitch = pitch;
  e.noteOn.velocity = 0.8f;
  e.noteOn.noteId = noteId;
  return e;
}

Event expression(NoteExpressionTypeID type, int32 noteId, double value) {
  Event e{};
  e.type = Event::kNoteExpressionValueEvent;
  e.noteExpressionValue = {type, noteId, value};
  return e;
}

class Expression : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    start(*instance_);
  }
  static void start(PluginInstance& instance) {
    instance.setup(kTestRate, 4096);
    instance.start();
    instance.render(static_cast<int32_t>(kTestRate), 256);  // the master gain settles
  }
  // One block carrying the events and changes, then a second of sound.
  static Stereo play(PluginInstance& instance, std::vector<Event> events,
                     ParameterChanges* changes = nullptr) {
    EventList list;
    for (Event& e : events) list.addEvent(e);
    Stereo out;
    out.left.assign(48000, 0.0f);
    out.right.assign(48000, 0.0f);
    instance.process(out.left.data(), out.right.data(), 256, changes, &list);
    for (int32_t done = 256; done < 48000; done += 256)
      instance.process(out.left.data() + done, out.right.data() + done, std::min(256, 48000 - done));
    return out;
  }
  static void sendZone(PluginInstance& instance, int32_t members) { sendRpn(instance, 0, 6, members); }
  // An RPN message (0/parameter, data entry MSB) on a 0-based channel, in one block. The
  // data entry's queue comes first: the processor must not rely on the queues' order.
  static void sendRpn(PluginInstance& instance, int32_t channel, int32_t parameter, int32_t value) {
    ParameterChanges rpn;
    rpn.add(kDataEntry + static_cast<ParamID>(channel), 8, value / 127.0);
    rpn.add(kRpnMsb + static_cast<ParamID>(channel), 0, 0.0);
    rpn.add(kRpnLsb + static_cast<ParamID>(channel), 0, parameter / 127.0);
    instance.process(nullptr, nullptr, 64, &rpn);
  }
};

TEST_F(Expression, TheControllerOffersVolumePanTuningAndBrightnessWithTheirTexts) {
  FUnknownPtr<INoteExpressionController> notes(instance_->controller());
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->getNoteExpressionCount(0, 0), 4);
  EXPECT_EQ(notes->getNoteExpressionCount(0, 15), 4);
  EXPECT_EQ(notes->getNoteExpressionCount(1, 0), 0);
  NoteExpressionTypeInfo info{};
  std::vector<NoteExpressionTypeID> types;
  for (int32 i = 0; i < 4; ++i) {
    ASSERT_EQ(notes->getNoteExpressionInfo(0, 0, i, info), kResultOk);
    types.push_back(info.typeId);
  }
  EXPECT_EQ(types,
            (std::vector<NoteExpressionTypeID>{kVolumeTypeID, kPanTypeID, kTuningTypeID, kBrightnessTypeID}));
  EXPECT_NE(notes->getNoteExpressionInfo(0, 0, 4, info), kResultOk);
  EXPECT_EQ(info.valueDesc.defaultValue, 0.5);

  String128 text{};
  ASSERT_EQ(notes->getNoteExpressionStringByValue(0, 0, kTuningTypeID, 0.5 + 1.0 / 240.0, text), kResultOk);
  EXPECT_EQ(narrow(text), "+1.00 st");
  ASSERT_EQ(notes->getNoteExpressionStringByValue(0, 0, kVolumeTypeID, 0.25, text), kResultOk);
  EXPECT_EQ(narrow(text), "0.0 dB");
  ASSERT_EQ(notes->getNoteExpressionStringByValue(0, 0, kPanTypeID, 0.25, text), kResultOk);
  EXPECT_EQ(narrow(text), "L 50");
  NoteExpressionValue value = 0.0;
  widen("-12 st", text);
  ASSERT_EQ(notes->getNoteExpressionValueByString(0, 0, kTuningTypeID, text, value), kResultOk);
  EXPECT_DOUBLE_EQ(value, 0.45);
  // Values that round to zero show as zero, not as "-0.0".
  ASSERT_EQ(notes->getNoteExpressionStringByValue(0, 0, kVolumeTypeID, 0.2489, text), kResultOk);
  EXPECT_EQ(narrow(text), "0.0 dB");
  ASSERT_EQ(notes->getNoteExpressionStringByValue(0, 0, kTuningTypeID, 0.49999, text), kResultOk);
  EXPECT_EQ(narrow(text), "+0.00 st");
  ASSERT_EQ(notes->getNoteExpressionStringByValue(0, 0, kVolumeTypeID, 1e-320, text), kResultOk);
  EXPECT_EQ(narrow(text), "-inf dB") << "far below hearing is silence";
  // The lowest volume's text reads back as the lowest volume.
  ASSERT_EQ(notes->getNoteExpressionStringByValue(0, 0, kVolumeTypeID, 0.0, text), kResultOk);
  EXPECT_EQ(narrow(text), "-inf dB");
  ASSERT_EQ(notes->getNoteExpressionValueByString(0, 0, kVolumeTypeID, text, value), kResultOk);
  EXPECT_EQ(value, 0.0);
  widen("loud", text);
  EXPECT_NE(notes->getNoteExpressionValueByString(0, 0, kVolumeTypeID, text, value), kResultOk);
  EXPECT_NE(notes->getNoteExpressionStringByValue(0, 0, kVibratoTypeID, 0.5, text), kResultOk);
}

TEST_F(Expression, TuningByOneSemitonePlaysTheNextNotesPitch) {
  const Stereo out = play(*instance_, {noteOn(60, 1), expression(kTuningTypeID, 1, 0.5 + 1.0 / 240.0)});
  EXPECT_GT(toneLevel(out.left, hzOf(61)), 0.02);
  EXPECT_LT(toneLevel(out.left, hzOf(60)), toneLevel(out.left, hzOf(61)) * 0.02);
}

TEST_F(Expression, VolumeAndPanActOnTheirVoiceOnly) {
  const Stereo out = play(*instance_, {noteOn(60, 1), noteOn(67, 2), noteOn(72, 3),
                                       expression(kVolumeTypeID, 1, 0.0), expression(kPanTypeID, 2, 0.0)});
  EXPECT_LT(toneLevel(out.left, hzOf(60)), 1e-4);  // silenced
  EXPECT_GT(toneLevel(out.left, hzOf(67)), 0.02);  // hard left
  EXPECT_LT(toneLevel(out.right, hzOf(67)), 1e-4);
  const double left72 = toneLevel(out.left, hzOf(72));
  EXPECT_GT(left72, 0.02);  // untouched: centred
  EXPECT_NEAR(toneLevel(out.right, hzOf(72)), left72, left72 * 1e-3);
}

TEST_F(Expression, TheZoneMessageTurnsMpeOnAndMemberChannelsBendTheirOwnNotes) {
  // Without MPE a member channel's bend is the global bend: both notes move (the last one).
  ParameterChanges bends;
  bends.add(kBendOf2, 0, 0.5 + 0.5 * 2.0 / 48.0);
  bends.add(kBendOf3, 0, 0.5 - 0.5 * 2.0 / 48.0);
  Stereo out = play(*instance_, {noteOn(57, -1, 1), noteOn(64, -1, 2)}, &bends);
  EXPECT_LT(toneLevel(out.left, hzOf(59)), 0.002);
  instance_->render(static_cast<int32_t>(kTestRate), 256);  // the notes ring out

  auto mpe = newInstance();
  start(*mpe);
  sendZone(*mpe, 15);
  out = play(*mpe, {noteOn(57, -1, 1), noteOn(64, -1, 2)}, &bends);
  const double up = toneLevel(out.left, hzOf(59));
  const double down = toneLevel(out.left, hzOf(62));
  EXPECT_GT(up, 0.02);
  EXPECT_GT(down, 0.02);
  EXPECT_LT(toneLevel(out.left, hzOf(57)), up * 0.02);
  EXPECT_LT(toneLevel(out.left, hzOf(64)), down * 0.02);

  // The setting travels with the state: another instance restored from it plays MPE.
  const std::vector<uint8_t> state = mpe->componentState();
  EXPECT_EQ(state.size(), 872u + 20u);
  auto restored = newInstance();
  restored->restore(state);
  start(*restored);
  out = play(*restored, {noteOn(57, -1, 1), noteOn(64, -1, 2)}, &bends);
  EXPECT_GT(toneLevel(out.left, hzOf(59)), 0.02);
  EXPECT_GT(toneLevel(out.left, hzOf(62)), 0.02);

  // Zero members end the zone, and the state is as it was before MPE existed.
  sendZone(*mpe, 0);
  EXPECT_EQ(mpe->componentState().size(), 872u);
}

TEST_F(Expression, TheControllerHearsTheMpeSettingTheProcessorPlays) {
  ParameterChanges reports;
  instance_->takeOutputChanges(&reports);
  instance_->process(nullptr, nullptr, 64);
  IEditController& controller = *instance_->controller();
  EXPECT_EQ(controller.getParamNormalized(kMpeOnReport), 0.0);
  EXPECT_EQ(controller.getParamNormalized(kBendRangeReport), 0.5);

  sendZone(*instance_, 15);
  EXPECT_EQ(controller.getParamNormalized(kMpeOnReport), 1.0);
  // RPN 0 on a member channel sets the per-note range, on the master channel the sound's.
  sendRpn(*instance_, 1, 0, 24);
  EXPECT_EQ(controller.getParamNormalized(kBendRangeReport), 0.25);
  sendRpn(*instance_, 0, 0, 12);
  EXPECT_EQ(controller.getParamNormalized(ParamId::PitchBendRange),
            toNormalized(paramSpec(ParamId::PitchBendRange), 12.0));

  // The state keeps what the processor plays: a restored instance bends a member's note by
  // a quarter of its range as 6 semitones.
  const std::vector<uint8_t> state = instance_->componentState();
  auto restored = newInstance();
  restored->restore(state);
  start(*restored);
  ParameterChanges bend;
  bend.add(kBendOf2, 0, 0.5 + 0.5 * 0.25);
  const Stereo out = play(*restored, {noteOn(57, -1, 1)}, &bend);
  EXPECT_GT(toneLevel(out.left, hzOf(63)), 0.02);
  EXPECT_LT(toneLevel(out.left, hzOf(57)), toneLevel(out.left, hzOf(63)) * 0.02);

  // The report goes out again when the processor is started afresh, and follows the end
  // of the zone.
  reports.clear();
  instance_->stop();
  instance_->start();
  sendZone(*instance_, 0);
  EXPECT_EQ(controller.getParamNormalized(kMpeOnReport), 0.0);
  instance_->takeOutputChanges(nullptr);
}

TEST_F(Expression, AMemberNoteOffEndsTheSameNoteOnItsOwnChannelOnly) {
  sendZone(*instance_, 15);
  ParameterChanges bend;
  bend.add(kBendOf3, 0, 0.5 + 0.5 * 6.0 / 48.0);  // channel 3's note up to 66
  play(*instance_, {noteOn(60, -1, 1), noteOn(60, -1, 2)}, &bend);
  Event off{};
  off.type = Event::kNoteOffEvent;
  off.noteOff.channel = 1;
  off.noteOff.pitch = 60;
  off.noteOff.noteId = -1;
  play(*instance_, {off});
  const Stereo out = play(*instance_, {});
  EXPECT_LT(toneLevel(out.left, hzOf(60)), 0.001);
  EXPECT_GT(toneLevel(out.left, hzOf(66)), 0.02);
}

}  // namespace
}  // namespace Tindral::test
