// The header's engine meter: the figures the host reports are shown, unchanged figures
// repaint nothing, and a voice steal lights the warning for a second.
#include <gtest/gtest.h>

#include <memory>

#include "editor/controls/engine_meter.h"
#include "editor/palette.h"
#include "plugin/meter_params.h"
#include "tests/editor/editor_test_support.h"
#include "tests/editor/zel_editor_fixture.h"
#include "ui/poll_run_loop.h"

namespace Tindral::test {
namespace {

using Steinberg::Vst::ParamID;

using EngineMeterInEditor = EditorTest;

TEST_F(EngineMeterInEditor, ShowsWhatTheHostReportsAndRepaintsOnlyForAChange) {
  EngineMeter* meter = editor_->getEngineMeter();
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->shownVoices(), 0);
  EXPECT_TRUE(window_->getDirtyRect().isEmpty());

  controller_->setParamNormalized(MeterId::Voices, voicesToNormalized(3));
  controller_->setParamNormalized(MeterId::Load, 0.123);
  EXPECT_EQ(meter->shownVoices(), 3);
  EXPECT_EQ(meter->shownLoadPercent(), 12);
  EXPECT_EQ(window_->getDirtyRect(), meter->getFrameRect());
  window_->render();

  // The same figures again, and a load that rounds to the same percent: nothing to paint.
  controller_->setParamNormalized(MeterId::Voices, voicesToNormalized(3));
  controller_->setParamNormalized(MeterId::Load, 0.1204);
  EXPECT_TRUE(window_->getDirtyRect().isEmpty());
  EXPECT_FALSE(meter->warning());
}

TEST(EngineMeter, AStealLightsTheWarningForASecond) {
  auto loop = std::make_shared<ui::PollRunLoop>();
  ui::CFrame* frame = new ui::CFrame(ui::CRect(0, 0, 300, 20), nullptr);
  ASSERT_TRUE(ui::openOffscreen(*frame, 1, loop));
  auto* meter = new EngineMeter(ui::CRect(0, 0, 300, 14));
  frame->addView(meter);
  ui::OffscreenWindow& window = *ui::offscreenWindowOf(*frame);

  meter->setFigures({16, 0.5, 41});  // the first figures: a count, but no steal seen
  EXPECT_FALSE(meter->warning());
  window.render();

  meter->setFigures({16, 0.5, 42});
  EXPECT_TRUE(meter->warning());
  EXPECT_FALSE(window.getDirtyRect().isEmpty());
  window.render();
  // The voice figure's text turns to the warning colour: more red than before.
  int redder = 0;
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 14; ++y)
      if (window.pixel(x, y).red > 200 && window.pixel(x, y).green < 160) ++redder;
  EXPECT_GT(redder, 10);

  EXPECT_EQ(loop->timerCount(), 1u) << "a timer only while the warning is lit";
  EXPECT_TRUE(loop->runUntil([&] { return !meter->warning(); }, 5000));
  EXPECT_FALSE(window.getDirtyRect().isEmpty());
  EXPECT_EQ(loop->timerCount(), 0u);
  frame->close();
}

}  // namespace
}  // namespace Tindral::test
