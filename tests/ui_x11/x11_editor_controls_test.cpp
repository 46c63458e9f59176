// The editor's own controls drawn in a real X11 window are the very pixels the offscreen
// backend draws: what the offscreen tests check is what the user sees.
#include "x_server.h"

#include "editor/backdrop.h"
#include "editor/controls/choice_button.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/ring_knob.h"
#include "editor/controls/tab_button.h"
#include "editor/logo.h"
#include "editor/palette.h"
#include "editor/section.h"
#include "model/params.h"
#include "ui/frame.h"
#include "ui/offscreen_window.h"
#include "ui/poll_run_loop.h"
#include "ui/x11/x11_child_window.h"
#include "ui/x11/x11_window_factory.h"

#include <gtest/gtest.h>

#include <memory>

namespace Tindral {
namespace {

using ui::CRect;
using ui::test::XServer;

constexpr int kWidth = 520;
constexpr int kHeight = 200;

// A strip of the editor: backdrop with its header band, logo, tabs, a section, a choice
// button and knobs at several sizes, unipolar and bipolar.
ui::CFrame* buildStrip() {
  auto* frame = new ui::CFrame(CRect(0, 0, kWidth, kHeight), nullptr);
  frame->setBackgroundColor(palette::kBackground);
  frame->addView(new Backdrop(frame->getViewSize()));
  frame->addView(new Logo(CRect(10, 4, 250, 48)));
  const char* titles[] = {"OSC", "FX", "HEAT"};
  for (int i = 0; i < 3; ++i) {
    auto* tab = new TabButton(CRect(262 + 72 * i, 14, 328 + 72 * i, 38), nullptr, 1010 + i, titles[i]);
    tab->setSelected(i == 1);
    frame->addView(tab);
  }
  frame->addView(new Section(CRect(14, 62, 506, 88), "OSC A"));
  auto* choice = new MenuButton(CRect(14, 96, 236, 118), nullptr, ParamId::OscAWavetable);
  bindChoiceButton(*choice, ParamId::OscAWavetable);
  frame->addView(choice);
  const double sizes[] = {30, 38, 50, 70};
  double x = 250;
  for (int i = 0; i < 4; ++i) {
    auto* knob = new RingKnob(CRect(x, 96, x + sizes[i], 96 + sizes[i]), nullptr, i, i == 2);
    knob->setValue(0.2f + 0.25f * static_cast<float>(i));
    frame->addView(knob);
    x += sizes[i] + 12;
  }
  return frame;
}

TEST(X11EditorControls, AWindowShowsWhatTheOffscreenRenderingShows) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  auto loop = std::make_shared<ui::PollRunLoop>();

  ui::CFrame* reference = buildStrip();
  ASSERT_TRUE(ui::openOffscreen(*reference));
  ui::OffscreenWindow* offscreen = ui::offscreenWindowOf(*reference);
  offscreen->renderAll();

  ui::test::ForeignWindow parent(kWidth, kHeight);
  ui::CFrame* frame = buildStrip();
  ASSERT_TRUE(
      frame->open(parent.handle(), ui::PlatformType::kX11EmbedWindowID, {loop, &ui::x11WindowFactory()}));
  auto* window = static_cast<ui::X11ChildWindow*>(frame->getPlatformWindow());
  ASSERT_TRUE(loop->runUntil([&] { return window->paintCount() > 0; }, 5000));
  // Give the server a moment to finish the requests of the first paint.
  loop->runFor(50);
  const ui::test::Pixels shown = ui::test::readPixels(window->windowId());
  ASSERT_EQ(shown.width, kWidth);
  ASSERT_EQ(shown.height, kHeight);
  EXPECT_TRUE(shown.writePng(ui::test::outputPath("ui_x11_editor_controls.png")));

  // Both rasterise with cairo's image backend; the window gets a copy of those pixels.
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const ui::CColor c = offscreen->pixel(x, y);
      const uint32_t want = (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
      if (shown.at(x, y) != want) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "pixels of the window that differ from the offscreen picture";

  frame->close();
  reference->close();
}

}  // namespace
}  // namespace Tindral
