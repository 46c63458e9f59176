// The envelope's stage arithmetic in single precision: attack length, release length,
// zero-time attack and the decay snap to the sustain level.
#include <gtest/gtest.h>

#include "engine/envelope.h"

namespace Tindral {
namespace {

constexpr double kRate = 48000.0;

TEST(Envelope, AttackOfOneMillisecondReachesFullLevelOnThe49thFrame) {
  const auto c = EnvelopeCoefficients::compute(kRate, 0.001, 0.4, 0.8, 0.25);
  Envelope env{Envelope::Attack, 0.0f};
  for (int32_t i = 0; i < 48; ++i) env.step(c);
  EXPECT_EQ(env.stage, Envelope::Attack);  // 48 additions of 1/48 stay just below 1
  EXPECT_LT(env.level, 1.0f);
  EXPECT_EQ(env.step(c), 1.0f);
  EXPECT_EQ(env.stage, Envelope::Decay);
}

TEST(Envelope, ZeroAttackJumpsToFullLevelInOneFrame) {
  const auto c = EnvelopeCoefficients::compute(kRate, 0.0, 0.4, 0.8, 0.25);
  Envelope env{Envelope::Attack, 0.0f};
  EXPECT_EQ(env.step(c), 1.0f);
  EXPECT_EQ(env.stage, Envelope::Decay);
}

TEST(Envelope, ReleaseFromFullLevelEndsAfter27632Frames) {
  const auto c = EnvelopeCoefficients::compute(kRate, 0.003, 0.4, 0.8, 0.25);
  Envelope env{Envelope::Release, 1.0f};
  int32_t frames = 0;
  while (env.stage != Envelope::Idle && frames < 100000) {
    env.step(c);
    ++frames;
  }
  EXPECT_EQ(frames, 27632);
  EXPECT_EQ(env.level, 0.0f);
  env.step(c);
  EXPECT_EQ(env.level, 0.0f);  // idle stays idle
}

TEST(Envelope, DecaySnapsToSustainWhenClose) {
  const auto c = EnvelopeCoefficients::compute(kRate, 0.003, 0.4, 0.5, 0.25);
  Envelope near{Envelope::Decay, 0.50005f};
  EXPECT_EQ(near.step(c), 0.5f);
  EXPECT_EQ(near.stage, Envelope::Sustain);

  Envelope far{Envelope::Decay, 0.9f};
  EXPECT_GT(far.step(c), 0.5f);
  EXPECT_EQ(far.stage, Envelope::Decay);

  // Sustain raised above the level: the next step goes straight to the new level.
  Envelope below{Envelope::Decay, 0.2f};
  EXPECT_EQ(below.step(c), 0.5f);
  EXPECT_EQ(below.stage, Envelope::Sustain);
}

TEST(Envelope, ReleaseLeavesAnIdleEnvelopeIdle) {
  Envelope idle;
  idle.release();
  EXPECT_EQ(idle.stage, Envelope::Idle);
  Envelope sustaining{Envelope::Sustain, 0.7f};
  sustaining.release();
  EXPECT_EQ(sustaining.stage, Envelope::Release);
}

}  // namespace
}  // namespace Tindral
