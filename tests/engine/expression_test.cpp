// Each note's own expression in the engine: channel bends move only their channel's notes
// (measured in the output), pressure and slide reach only their note, note expression by
// note id, the glide of a step, a stolen voice starting afresh, and neutral channels
// rendering exactly what channel 0 renders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "tests/support/tone_level.h"

namespace Tindral {
namespace {

using test::toneLevel;

constexpr double kRate = 48000.0;

double hzOf(double pitch) {
  return 440.0 * std::exp2((pitch - 69.0) / 12.0);
}

std::vector<float> renderLeft(Engine& e, int32_t frames) {
  std::vector<float> left(static_cast<size_t>(frames)), right(left.size());
  for (int32_t done = 0; done < frames; done += 256)
    e.render(left.data() + done, right.data() + done, std::min(256, frames - done));
  return left;
}

class Expression : public ::testing::Test {
 protected:
  Expression() { e.setSampleRate(kRate); }
  Engine e;  // the default sound: one sine per note
};

TEST_F(Expression, TwoChannelsBentApartSoundAtTheirOwnPitches) {
  e.noteOn(57, 1.0f, -1, 1);
  e.noteOn(64, 1.0f, -1, 2);
  e.setChannelBend(1, 2.0 / 48.0);  // two semitones up at the default range of 48
  e.setChannelBend(2, -2.0 / 48.0);
  const std::vector<float> out = renderLeft(e, 48000);
  const double up = toneLevel(out, hzOf(59));
  const double down = toneLevel(out, hzOf(62));
  EXPECT_GT(up, 0.05);
  EXPECT_GT(down, 0.05);
  EXPECT_LT(toneLevel(out, hzOf(57)), up * 0.02);
  EXPECT_LT(toneLevel(out, hzOf(64)), down * 0.02);
}

TEST_F(Expression, ABendSentBeforeTheNoteStartsItThereAndTheRangeScalesIt) {
  e.setPerNoteBendRange(12.0);
  e.setChannelBend(3, 0.5);  // six semitones
  e.noteOn(60, 1.0f, -1, 3);
  const std::vector<float> out = renderLeft(e, 48000);
  EXPECT_GT(toneLevel(out, hzOf(66)), 0.05);
  EXPECT_LT(toneLevel(out, hzOf(60)), 0.002);
}

TEST_F(Expression, PressureAndSlideReachOnlyTheirNote) {
  // Pressure > Level at 100 %: a note without pressure is silent, one with it sounds.
  e.setParam(ParamId::PressureToLevel, 1.0);
  e.noteOn(57, 1.0f, -1, 1);
  e.noteOn(64, 1.0f, -1, 2);
  e.setChannelPressure(2, 1.0);
  std::vector<float> out = renderLeft(e, 48000);
  EXPECT_LT(toneLevel(out, hzOf(57)), 1e-6);
  EXPECT_GT(toneLevel(out, hzOf(64)), 0.05);

  // Slide > Cutoff opens the filter of its own note only.
  Engine closed;
  closed.setSampleRate(kRate);
  closed.setParam(ParamId::FilterType, 1.0);  // 24 dB low-pass
  closed.setParam(ParamId::FilterCutoff, 60.0);
  closed.setParam(ParamId::SlideToCutoff, 1.0);
  closed.noteOn(57, 1.0f, -1, 1);
  closed.noteOn(64, 1.0f, -1, 2);
  const std::vector<float> before = renderLeft(closed, 48000);
  closed.setChannelSlide(2, 1.0);
  const std::vector<float> after = renderLeft(closed, 48000);
  EXPECT_GT(toneLevel(after, hzOf(64)), 20.0 * toneLevel(before, hzOf(64)));
  EXPECT_NEAR(toneLevel(after, hzOf(57)), toneLevel(before, hzOf(57)), toneLevel(before, hzOf(57)) * 0.01);
}

TEST_F(Expression, NoteExpressionActsOnTheVoiceWithThatNoteId) {
  e.noteOn(60, 1.0f, 7, 0);
  e.noteOn(67, 1.0f, 8, 0);
  e.setNoteExpression(7, NoteExpression::Tuning, 1.0);
  e.setNoteExpression(8, NoteExpression::Volume, 0.0);
  e.setNoteExpression(-1, NoteExpression::Tuning, 5.0);  // no id: no voice
  const std::vector<float> out = renderLeft(e, 48000);
  EXPECT_GT(toneLevel(out, hzOf(61)), 0.05);
  EXPECT_LT(toneLevel(out, hzOf(60)), 0.002);
  EXPECT_LT(toneLevel(out, hzOf(67)), 1e-4);
}

TEST_F(Expression, PanPlacesOneVoiceAndLeavesTheOtherCentred) {
  e.noteOn(60, 1.0f, 1, 0);
  e.noteOn(67, 1.0f, 2, 0);
  e.setNoteExpression(1, NoteExpression::Pan, 1.0);  // hard right
  std::vector<float> left(48000), right(48000);
  for (int32_t done = 0; done < 48000; done += 240) e.render(left.data() + done, right.data() + done, 240);
  EXPECT_LT(toneLevel(left, hzOf(60)), 1e-4);
  EXPECT_GT(toneLevel(right, hzOf(60)), 0.05);
  EXPECT_NEAR(toneLevel(left, hzOf(67)), toneLevel(right, hzOf(67)), 1e-6);
}

TEST_F(Expression, AStepGlidesOverAFewMillisecondsWithoutJumping) {
  e.noteOn(60, 1.0f, -1, 1);
  renderLeft(e, 256);
  e.setChannelBend(1, 0.5);
  renderLeft(e, 16);
  const double afterOneChunk = e.voice(0).expression.bend.value;
  EXPECT_GT(afterOneChunk, 0.5);
  EXPECT_LT(afterOneChunk, 24.0 * 0.5);
  renderLeft(e, 2400);  // 50 ms
  EXPECT_NEAR(e.voice(0).expression.bend.value, 24.0, 1e-3);
}

TEST_F(Expression, AStolenVoiceDropsTheOldNotesExpression) {
  for (int32_t i = 0; i < kVoiceCount; ++i) e.noteOn(40 + i, 1.0f, -1, 1 + i % 15);
  e.setChannelBend(1, 1.0);
  e.setChannelPressure(1, 1.0);
  renderLeft(e, 256);
  e.noteOn(90, 1.0f, -1, 0);  // steals voice 0, which played on channel 1
  ASSERT_EQ(e.voice(0).note, 90);
  EXPECT_TRUE(e.voice(0).expression.neutral);
  EXPECT_EQ(e.voice(0).expression.bend.value, 0.0);
  EXPECT_EQ(e.voice(0).expression.pressure.value, 0.0);
}

TEST_F(Expression, NeutralChannelsRenderExactlyWhatChannelZeroRenders) {
  Engine plain;
  plain.setSampleRate(kRate);
  for (Engine* engine : {&e, &plain}) {
    engine->setParam(ParamId::PressureToCutoff, 0.7);
    engine->setParam(ParamId::SlideToCutoff, -0.4);
    engine->setParam(ParamId::PressureToLevel, 0.0);
  }
  e.noteOn(60, 0.8f, -1, 5);
  e.noteOn(64, 0.8f, -1, 6);
  plain.noteOn(60, 0.8f, -1);
  plain.noteOn(64, 0.8f, -1);
  EXPECT_EQ(renderLeft(e, 4800), renderLeft(plain, 4800));
}

TEST_F(Expression, OutOfRangeAndNanValuesAreHeldOrNeutral) {
  e.setChannelBend(1, 5.0);
  e.setChannelPressure(2, std::nan(""));
  e.setChannelBend(16, 1.0);  // no such channel
  e.setChannelSlide(-1, 1.0);
  e.noteOn(60, 1.0f, -1, 1);
  e.noteOn(64, 1.0f, -1, 2);
  EXPECT_EQ(e.voice(0).expression.bend.value, 48.0);
  EXPECT_EQ(e.voice(1).expression.pressure.value, 0.0);
  const std::vector<float> out = renderLeft(e, 4800);
  for (float s : out) ASSERT_TRUE(std::isfinite(s));
}

}  // namespace
}  // namespace Tindral
