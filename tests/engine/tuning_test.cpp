// The engine in a tuning: keys sound at the pitches of their table (a 19-tone equal scale
// measured in the output), unmapped keys start nothing, and a twelve-tone scale read from
// its text plays exactly what the standard tuning plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/tuning_slot.h"
#include "model/tuning.h"

namespace Tindral {
namespace {

constexpr double kRate = 48000.0;

TuningTable tableOf(const std::string& scale, const std::string& map = "") {
  TuningTable table;
  std::string error;
  EXPECT_TRUE(buildTuning({"test", scale, map}, table, error)) << error;
  return table;
}

std::string equalScale(int32_t steps) {
  std::string text =
      "! equal steps\n" + std::to_string(steps) + " equal steps\n" + std::to_string(steps) + "\n";
  for (int32_t i = 1; i < steps; ++i) text += " " + std::to_string(1200.0 * i / steps) + "\n";
  return text + "2/1\n";
}

std::vector<float> play(Engine& e, int32_t note, int32_t frames) {
  e.noteOn(note, 1.0f, -1);
  std::vector<float> left(static_cast<size_t>(frames)), right(left.size());
  for (int32_t done = 0; done < frames; done += 256)
    e.render(left.data() + done, right.data() + done, std::min(256, frames - done));
  e.noteOff(note, -1);
  return left;
}

// The frequency of a steady sine from its rising zero crossings (interpolated), after the
// envelope has settled.
double frequencyOf(const std::vector<float>& x) {
  std::vector<double> crossings;
  for (size_t i = x.size() / 2; i + 1 < x.size(); ++i) {
    if (x[i] < 0.0f && x[i + 1] >= 0.0f) crossings.push_back(i + x[i] / (x[i] - x[i + 1]));
  }
  if (crossings.size() < 20) return 0.0;
  return (crossings.size() - 1) * kRate / (crossings.back() - crossings.front());
}

TEST(Tuning, NineteenEqualStepsSoundAtTheirFrequencies) {
  Engine e;
  e.setSampleRate(kRate);
  e.setTuning(tableOf(equalScale(19)));
  // Middle C stays where it is (note 69 sits nine steps above it and is tuned to 440 Hz,
  // so middle C lies nine nineteenths of an octave below 440 Hz).
  const double middleC = 440.0 * std::exp2(-9.0 / 19.0);
  for (int32_t step : {0, 1, 5, 9, 19, -7}) {
    SCOPED_TRACE(step);
    const double expected = middleC * std::exp2(step / 19.0);
    EXPECT_NEAR(frequencyOf(play(e, 60 + step, 28800)), expected, expected * 1e-4);
  }
}

TEST(Tuning, UnmappedKeysStartNothing) {
  // White keys only: a seven-note scale on the white keys, the black ones unmapped.
  const std::string scale = "white keys\n7\n200.0\n400.0\n500.0\n700.0\n900.0\n1100.0\n1200.0\n";
  const std::string map = "12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";
  Engine e;
  e.setSampleRate(kRate);
  e.setTuning(tableOf(scale, map));
  e.noteOn(61, 1.0f, -1);  // C sharp: unmapped
  std::vector<float> left(4096), right(4096);
  e.render(left.data(), right.data(), 4096);
  for (int32_t i = 0; i < 16; ++i) EXPECT_FALSE(e.voice(i).active);
  for (float v : left) ASSERT_EQ(v, 0.0f);
  // A mapped key plays its degree: D (degree 1) at 200 cents above middle C.
  EXPECT_NEAR(frequencyOf(play(e, 62, 28800)), 440.0 * std::exp2(-700.0 / 1200.0), 0.05);
}

TEST(Tuning, TwelveEqualStepsFromATextPlayExactlyTheStandardTuning) {
  const TuningTable twelve = tableOf(equalScale(12));
  ASSERT_FALSE(twelve.standard);
  for (int32_t key = 0; key < kTuningKeys; ++key) ASSERT_EQ(twelve.pitch[key], key) << key;

  Engine standard, tuned;
  tuned.setTuning(twelve);
  for (Engine* e : {&standard, &tuned}) {
    e->setSampleRate(kRate);
    e->setParam(ParamId::FilterKeyTrack, 0.5);
    e->setParam(ParamId::Glide, 0.05);
  }
  const int32_t notes[] = {36, 60, 67, 71, 100};
  std::vector<float> a(512), b(512), scratch(512);
  for (int32_t block = 0; block < 200; ++block) {
    if (block % 20 == 0) {
      standard.noteOn(notes[block / 20 % 5], 0.7f, -1);
      tuned.noteOn(notes[block / 20 % 5], 0.7f, -1);
    }
    standard.render(a.data(), scratch.data(), 512);
    tuned.render(b.data(), scratch.data(), 512);
    ASSERT_EQ(a, b) << "block " << block;
  }
}

TEST(Tuning, ASlotHandsOverTheNewestTableOnce) {
  TuningSlot slot;
  TuningTable taken;
  EXPECT_FALSE(slot.take(taken));
  slot.offer(tableOf(equalScale(19)));
  const TuningTable newest = tableOf(equalScale(31));
  slot.offer(newest);
  ASSERT_TRUE(slot.take(taken));
  EXPECT_EQ(taken.pitch, newest.pitch);
  EXPECT_FALSE(slot.take(taken));
}

}  // namespace
}  // namespace Tindral
