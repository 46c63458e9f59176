// TindralApp's MPE input: the zone message turns MPE on and off, member channels' notes,
// bend, pressure and slide become their notes' own, the master channel and MPE off stay as
// before, and two member notes bent apart sound at their two pitches in the App's render.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/app.h"
#include "tests/support/scripted_audio_output.h"
#include "tests/support/tone_level.h"

namespace Tindral {
namespace {

using test::toneLevel;

using platform::midiWord;

// Fixture for the MPE tests: messages go in through app.midiMessage, and the tests read back
// either the queued events from takePendingEvents or the rendered sound.
class AppMpe : public ::testing::Test {
 protected:
  // The lower zone's configuration message on channel 1: RPN 0/6, data entry = members.
  void sendZone(int32_t members) {
    // Order matters: controllers 101 and 100 first select the registered parameter, here 0/6, and
    // only then does data entry (controller 6) apply to it. A member count of 0 switches MPE off.
    app.midiMessage(midiWord(0xB0, 101, 0));
    app.midiMessage(midiWord(0xB0, 100, 6));
    app.midiMessage(midiWord(0xB0, 6, members));
  }

  // Declared before app, which is built on it, so it is constructed first and destroyed last.
  test::ScriptedAudioOutput output;
  App app{output};
};

TEST_F(AppMpe, TheZoneMessageTurnsMpeOnAndZeroMembersTurnsItOff) {
  EXPECT_FALSE(app.mpe());
  sendZone(15);
  EXPECT_TRUE(app.mpe());
  // Taking the events empties the queue, so each size check below counts only what was sent since
  // the previous take.
  auto events = app.takePendingEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kChannelResetEvent);

  app.midiMessage(midiWord(0xE1, 0, 96));  // channel 2, bend up by half
  events = app.takePendingEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kChannelBendEvent);
  // Channels are counted from zero in events: the low nibble of 0xE1 is 1, which is MIDI channel
  // 2.
  EXPECT_EQ(events[0].number, 1);
  // The data bytes 0 and 96 form 96 * 128 = 12288; less the centre 8192 that is 4096, half of the
  // upward range of 8192.
  EXPECT_EQ(events[0].value, 0.5);

  sendZone(0);
  EXPECT_FALSE(app.mpe());
  // Drops whatever switching MPE off queued, so that the bend stands alone in the next take.
  app.takePendingEvents();
  app.midiMessage(midiWord(0xE1, 0, 96));
  events = app.takePendingEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kParameterEvent);
  EXPECT_EQ(events[0].number, ParamId::PitchBend);
}

TEST_F(AppMpe, AZoneOfFewMembersLeavesTheOtherChannelsAsWithoutMpe) {
  sendZone(3);  // members 2..4
  app.takePendingEvents();
  app.midiMessage(midiWord(0xE3, 0, 96));  // channel 4: a member
  app.midiMessage(midiWord(0xE4, 0, 96));  // channel 5: not one
  const auto events = app.takePendingEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, kChannelBendEvent);
  EXPECT_EQ(events[1].kind, kParameterEvent);
  // The configuration is the master channel's alone; another channel's RPN 6 is not it.
  app.midiMessage(midiWord(0xB5, 101, 0));
  // Were this taken as a zone message, its member count of 0 would switch MPE off; mpe() staying
  // true shows that it was not.
  app.midiMessage(midiWord(0xB5, 100, 6));
  app.midiMessage(midiWord(0xB5, 6, 0));
  EXPECT_TRUE(app.mpe());
}

// One message and the single event it should queue. The meaning of number depends on kind: note +
// 128 * channel for channel notes, the plain note for global ones, the zero-based channel for
// pressure, slide and bend, and the ParamId for parameters.
struct MpeCase {
  const char* what;
  uint32_t word;
  int32_t kind;  // -1: nothing queued
  int32_t number;
  double value;
};

class MpeMessages : public AppMpe, public ::testing::WithParamInterface<MpeCase> {};

TEST_P(MpeMessages, BecomeTheirEvent) {
  const MpeCase& c = GetParam();
  // Switches MPE on directly instead of through a zone message; the take after it discards
  // anything that queued.
  app.setMpe(true);
  app.takePendingEvents();
  app.midiMessage(c.word);
  const auto events = app.takePendingEvents();
  if (c.kind < 0) {
    EXPECT_TRUE(events.empty()) << c.what;
    return;
  }
  ASSERT_EQ(events.size(), 1u) << c.what;
  EXPECT_EQ(events[0].kind, c.kind) << c.what;
  EXPECT_EQ(events[0].number, c.number) << c.what;
  EXPECT_DOUBLE_EQ(events[0].value, c.value) << c.what;
}

// Worked values: note 60 on status 0x92 is 60 + 128 * 2 = 316. Slide is centred on 64, leaving 63
// steps up and 64 down, yet both ends must reach exactly 1 and -1. Velocity is scaled in float, as
// the expected value is, because the comparison allows almost no rounding difference.
INSTANTIATE_TEST_SUITE_P(
    Messages, MpeMessages,
    ::testing::Values(
        MpeCase{"member note on", midiWord(0x92, 60, 127), kChannelNoteOnEvent, 60 + 128 * 2,
                127 * 0.007874016f},
        MpeCase{"member note off", midiWord(0x82, 60, 0), kChannelNoteOffEvent, 60 + 128 * 2, 0},
        MpeCase{"member note on at velocity 0", midiWord(0x93, 61, 0), kChannelNoteOffEvent, 61 + 128 * 3, 0},
        MpeCase{"master note off", midiWord(0x80, 62, 0), kNoteOffEvent, 62, 0},
        MpeCase{"member pressure", midiWord(0xD4, 127, 0), kChannelPressureEvent, 4, 1.0},
        MpeCase{"member slide centre", midiWord(0xB5, 74, 64), kChannelSlideEvent, 5, 0.0},
        MpeCase{"member slide top", midiWord(0xB5, 74, 127), kChannelSlideEvent, 5, 1.0},
        MpeCase{"member slide bottom", midiWord(0xB5, 74, 0), kChannelSlideEvent, 5, -1.0},
        MpeCase{"member bend bottom", midiWord(0xEF, 0, 0), kChannelBendEvent, 15, -1.0},
        MpeCase{"master bend is global", midiWord(0xE0, 0, 0), kParameterEvent, ParamId::PitchBend, -1.0},
        MpeCase{"master note is a plain note", midiWord(0x90, 61, 127), kNoteOnEvent, 61, 127 * 0.007874016f},
        MpeCase{"master pressure is ignored", midiWord(0xD0, 100, 0), -1, 0, 0},
        MpeCase{"member mod wheel stays global", midiWord(0xB3, 1, 127), kParameterEvent, ParamId::ModWheel,
                1.0}));

TEST_F(AppMpe, WithoutMpeMemberMessagesAreAsBefore) {
  app.midiMessage(midiWord(0xD3, 100, 0));
  app.midiMessage(midiWord(0xB3, 74, 100));
  // With MPE off, neither channel pressure nor controller 74 queues anything.
  EXPECT_TRUE(app.takePendingEvents().empty());
  app.midiMessage(midiWord(0x93, 60, 100));
  const auto events = app.takePendingEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kNoteOnEvent);
}

TEST_F(AppMpe, RpnZeroOnAMemberSetsThePerNoteBendRange) {
  app.setMpe(true);
  EXPECT_EQ(app.perNoteBendRange(), 48.0);
  app.midiMessage(midiWord(0xB1, 101, 0));
  app.midiMessage(midiWord(0xB1, 100, 0));
  app.midiMessage(midiWord(0xB1, 6, 24));
  EXPECT_EQ(app.perNoteBendRange(), 24.0);
  const auto events = app.takePendingEvents();
  // Guards back(), which is undefined on an empty vector. Only the last event is checked, since
  // the queue was not emptied after setMpe.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, kPerNoteBendRangeEvent);
  EXPECT_EQ(events.back().value, 24.0);

  // On the master channel RPN 0 is the sound's Pitch Bend Range (1..24 semitones).
  for (const auto& [sent, range] : {std::pair{12, 12.0}, std::pair{0, 1.0}, std::pair{60, 24.0}}) {
    app.midiMessage(midiWord(0xB0, 101, 0));
    app.midiMessage(midiWord(0xB0, 100, 0));
    app.midiMessage(midiWord(0xB0, 6, sent));
    const auto master = app.takePendingEvents();
    ASSERT_EQ(master.size(), 1u);
    EXPECT_EQ(master[0].kind, kParameterEvent);
    EXPECT_EQ(master[0].number, ParamId::PitchBendRange);
    // Out-of-range values are clamped rather than refused: 0 becomes 1 and 60 becomes 24.
    EXPECT_EQ(master[0].value, range);
  }
  // Still the 24 set through the member channel: the master's RPN 0 leaves the per-note range
  // alone, even after sending 12.
  EXPECT_EQ(app.perNoteBendRange(), 24.0);
}

TEST_F(AppMpe, TwoMemberNotesBentApartSoundAtTheirPitches) {
  // Equal temperament with note 69 at 440 Hz, taking fractional notes: 57 gives 220 Hz and 58.5
  // about 239.9 Hz.
  const auto hz = [](double pitch) { return 440.0 * std::exp2((pitch - 69.0) / 12.0); };
  sendZone(15);
  app.prepareToRender(48000, 480);
  app.midiMessage(midiWord(0x91, 57, 100));
  app.midiMessage(midiWord(0x92, 64, 100));
  app.midiMessage(midiWord(0xE1, 0, 64 + 64 / 24));  // channel 2: +2 semitones of 48
  app.midiMessage(midiWord(0xE2, 0, 64 - 64 / 24));  // channel 3: -2 semitones
  std::vector<float> out(48000), right(480);
  // 100 blocks of 480 frames fill one second at 48 kHz. The right channel is overwritten by each
  // block, as only the left is measured.
  for (size_t done = 0; done < out.size(); done += 480) app.render(out.data() + done, right.data(), 480);
  // 64 / 24 rounds down: the bend is 2/64 of the half range, 1.5 semitones.
  const double up = toneLevel(out, hz(57 + 1.5));
  const double down = toneLevel(out, hz(64 - 1.5));
  EXPECT_GT(up, 0.02);
  EXPECT_GT(down, 0.02);
  // The unbent pitches must be nearly absent, under 2% of the bent level, which shows that each
  // note moved as a whole and that its bend came from its own channel.
  EXPECT_LT(toneLevel(out, hz(57)), up * 0.02);
  EXPECT_LT(toneLevel(out, hz(64)), down * 0.02);
}

TEST_F(AppMpe, ANoteOffEndsTheSameNoteOnItsOwnChannelOnly) {
  const auto hz = [](double pitch) { return 440.0 * std::exp2((pitch - 69.0) / 12.0); };
  sendZone(15);
  app.prepareToRender(48000, 480);
  std::vector<float> out(48000), right(480);
  // Each call renders the next second over the previous one, so a level measured afterwards covers
  // that second alone.
  const auto play = [&] {
    for (size_t done = 0; done < out.size(); done += 480) app.render(out.data() + done, right.data(), 480);
  };
  app.midiMessage(midiWord(0x91, 60, 100));
  app.midiMessage(midiWord(0x92, 60, 100));
  // (72 - 64) / 64 of 48 semitones is 6, so the two notes with the same number sound at 60 and 66
  // and can be measured apart.
  app.midiMessage(midiWord(0xE2, 0, 72));  // channel 3: +6 semitones of 48
  play();
  ASSERT_GT(toneLevel(out, hz(60)), 0.02);
  ASSERT_GT(toneLevel(out, hz(66)), 0.02);
  // Channel 2 lets go; channel 3's note 60 (bent to 66) holds on, in both kinds of note-off.
  for (const uint32_t off : {midiWord(0x81, 60, 0), midiWord(0x91, 60, 0)}) {
    app.midiMessage(off);
    play();
    // The first second still holds the note's release; the second one overwrites it before the
    // level is measured.
    play();
    EXPECT_LT(toneLevel(out, hz(60)), 0.001);
    EXPECT_GT(toneLevel(out, hz(66)), 0.02);
    // Strikes channel 2's note again, so that the next kind of note-off has a sounding note to
    // end.
    app.midiMessage(midiWord(0x91, 60, 100));
    play();
  }
  // Channel 3's own note-off must end the note at 66 that channel 2's left sounding.
  app.midiMessage(midiWord(0x82, 60, 0));
  app.midiMessage(midiWord(0x81, 60, 0));
  play();
  play();
  EXPECT_LT(toneLevel(out, hz(66)), 0.001);
}

}  // namespace
}  // namespace Tindral
