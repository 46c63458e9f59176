// The editor as a host sees it: made by the controller of the loaded bundle, attached into a
// foreign X11 parent on the host's run loop under a virtual X server, driven with real
// pointer input (xdotool), automated, scaled, closed and opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "sdk/key_codes.h"
#include "tests/host/edit_log.h"
#include "tests/host/host_fixture.h"
#include "tests/ui_x11/test_host.h"
#include "tests/ui_x11/x_server.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using ui::test::XServer;

constexpr Vst::ParamID kOscBOn = 10;
constexpr Vst::ParamID kCutoff = 24;
constexpr Vst::ParamID kResonance = 25;

bool isX11(IPlugView* view) {
  return view && view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) == kResultTrue;
}

TEST_F(PluginTest, TheControllerMakesAnEditorOnlyForTheEditorViewType) {
  IPtr<IPlugView> view = owned(instance_->controller()->createView("editor"));
  ASSERT_TRUE(view);
  EXPECT_TRUE(isX11(view));
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 1000);
  EXPECT_EQ(size.getHeight(), 640);
  EXPECT_EQ(view->canResize(), kResultFalse);
  FUnknownPtr<IPlugViewContentScaleSupport> scale(view);
  EXPECT_TRUE(scale);

  for (const char* other : {"Editor", "editor2", "", "generic"})
    EXPECT_EQ(instance_->controller()->createView(other), nullptr) << other;
  EXPECT_EQ(instance_->controller()->createView(nullptr), nullptr);
}

// One instance's editor in a host window.
class HostEditor : public PluginTest {
 protected:
  void SetUp() override {
    if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
    PluginTest::SetUp();
    if (HasFatalFailure()) return;
    parent_ = std::make_unique<ui::test::ForeignWindow>(1000, 640);
    instance_->controller()->setComponentHandler(&edits_);
    view_ = owned(instance_->controller()->createView("editor"));
    ASSERT_TRUE(view_);
    view_->setFrame(&host_);
  }
  void TearDown() override {
    if (view_) {
      view_->removed();
      view_->setFrame(nullptr);
      view_ = nullptr;
    }
    if (instance_) instance_->controller()->setComponentHandler(nullptr);
    PluginTest::TearDown();
  }

  void attach() {
    ASSERT_EQ(view_->attached(parent_->handle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
    auto children = parent_->children();
    ASSERT_EQ(children.size(), 1u);
    window_ = children[0];
    ASSERT_TRUE(waitFor([&] { return !ui::test::readPixels(window_).rgb.empty(); }));
    settle();
  }
  bool waitFor(const std::function<bool()>& done, int ms = 5000) { return host_.loop.runUntil(done, ms); }
  // Lets the editor's refresh and the server catch up.
  void settle() { host_.loop.runFor(150); }
  ui::test::Pixels pixels() { return ui::test::readPixels(window_); }
  std::pair<int, int> windowSize() {
    xcb_connection_t* c = XServer::connection();
    auto* r = xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr);
    std::pair<int, int> size = r ? std::make_pair(int{r->width}, int{r->height}) : std::make_pair(0, 0);
    std::free(r);
    return size;
  }
  bool xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return ui::test::runCommand(args) == 0;
  }
  // A click at frame coordinates (scale 1).
  bool clickAt(int x, int y) {
    return xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y),
                    "click", "1"});
  }
  // The pixels of a rectangle, to see whether it was repainted differently.
  std::vector<uint32_t> area(const ui::test::Pixels& p, int left, int top, int right, int bottom) {
    std::vector<uint32_t> out;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) out.push_back(p.at(x, y));
    return out;
  }

  // Whether any client selects key presses on the editor's window.
  bool editorSelectsKeys() {
    xcb_connection_t* c = XServer::connection();
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr);
    const bool keys = a && (a->all_event_masks & XCB_EVENT_MASK_KEY_PRESS) != 0;
    std::free(a);
    return keys;
  }
  // The host's window takes the keyboard and hears its keys (on the test's connection).
  void hostListensToKeys() {
    xcb_connection_t* c = XServer::connection();
    const uint32_t mask[] = {XCB_EVENT_MASK_KEY_PRESS};
    xcb_change_window_attributes(c, parent_->id, XCB_CW_EVENT_MASK, mask);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, parent_->id, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    hostKeyPresses();  // forget what came before
  }
  // Key presses the host's window received since last asked, after the editor had its turn.
  int hostKeyPresses() {
    settle();
    xcb_connection_t* c = XServer::connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    int count = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      if ((e->response_type & 0x7f) == XCB_KEY_PRESS &&
          reinterpret_cast<xcb_key_press_event_t*>(e)->event == parent_->id)
        ++count;
      std::free(e);
    }
    return count;
  }
  bool overEditor(int x, int y) {
    return xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y)});
  }

  EditLog edits_;
  ui::test::TestPlugFrame host_;
  std::unique_ptr<ui::test::ForeignWindow> parent_;  // made once the X server runs
  IPtr<IPlugView> view_;
  xcb_window_t window_ = 0;
};

TEST_F(HostEditor, EmbedsOnTheHostLoopTakesClicksAndDragsAndShowsAutomation) {
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  attach();
  EXPECT_EQ(ui::test::property32(window_, "_XEMBED_INFO").size(), 2u);
  // The X connection runs on the host's loop. No 40 ms refresh polls the values: the
  // controller's notices bring changes in. Once painted, the idle editor keeps only its
  // descriptor: the paint timer runs only while a region is dirty.
  EXPECT_GE(host_.registrations(), 1u);
  EXPECT_EQ(std::find(host_.timerPeriods.begin(), host_.timerPeriods.end(), 40u), host_.timerPeriods.end());
  EXPECT_TRUE(waitFor([&] { return host_.registrations() == 1u; }));
  // No keyboard grab: the focus stays where the host had it.
  EXPECT_NE(ui::test::inputFocus(), window_);

  // A click on OSC B's switch is one complete edit.
  ASSERT_TRUE(clickAt(762, 76));
  ASSERT_TRUE(waitFor([&] { return edits_.has("e10"); }));
  EXPECT_EQ(edits_.log, (std::vector<std::string>{"b10", "p10", "e10"}));
  EXPECT_NE(instance_->controller()->getParamNormalized(kOscBOn), 0.0);

  // A drag down the Cutoff knob: one begin, performs, one end.
  edits_.log.clear();
  const double before = instance_->controller()->getParamNormalized(kCutoff);
  const std::string id = std::to_string(window_);
  ASSERT_TRUE(xdotool({"mousemove", "--window", id, "217", "415", "mousedown", "1", "mousemove", "--window",
                       id, "217", "435", "mousemove", "--window", id, "217", "455", "mouseup", "1"}));
  ASSERT_TRUE(waitFor([&] { return edits_.has("e24"); }));
  ASSERT_GE(edits_.log.size(), 3u);
  EXPECT_EQ(edits_.log.front(), "b24");
  EXPECT_EQ(edits_.log.back(), "e24");
  EXPECT_EQ(std::count(edits_.log.begin(), edits_.log.end(), "b24"), 1);
  EXPECT_LT(instance_->controller()->getParamNormalized(kCutoff), before);

  // Host automation shows in the knob and its value text at the next paint.
  settle();
  const auto knobBefore = area(pixels(), 180, 385, 255, 465);
  instance_->controller()->setParamNormalized(kCutoff, 1.0);
  ASSERT_TRUE(waitFor([&] { return area(pixels(), 180, 385, 255, 465) != knobBefore; }, 2000));
  EXPECT_TRUE(pixels().writePng(ui::test::outputPath("host-editor-osc.png")));
}

TEST_F(HostEditor, EveryPageByItsTabWithScreenshotsThenScaleTwoAndReattach) {
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  attach();
  const char* names[] = {"osc", "fx", "heat", "global"};
  for (int page = 3; page >= 0; --page) {
    const auto before = area(pixels(), 0, 60, 1000, 640);
    ASSERT_TRUE(clickAt(265 + 72 * page, 26));
    ASSERT_TRUE(waitFor([&] { return area(pixels(), 0, 60, 1000, 640) != before; }));
    settle();
    EXPECT_TRUE(
        pixels().writePng(ui::test::outputPath(std::string("host-editor-page-") + names[page] + ".png")));
  }
  EXPECT_TRUE(edits_.log.empty());  // tabs are no edits

  // The host's content scale: the view asks for twice the size and draws twice the pixels.
  FUnknownPtr<IPlugViewContentScaleSupport> scale(view_);
  ASSERT_TRUE(scale);
  ASSERT_EQ(scale->setContentScaleFactor(2), kResultTrue);
  ASSERT_FALSE(host_.resizes.empty());
  EXPECT_EQ(host_.resizes.back().getWidth(), 2000);
  EXPECT_EQ(host_.resizes.back().getHeight(), 1280);
  // (The server reads back only windows that fit its screen, so the size is asked for.)
  ASSERT_TRUE(waitFor([&] { return windowSize() == std::make_pair(2000, 1280); }));
  settle();
  // A click lands on the control under it in frame coordinates: OSC A's switch (inside the
  // part of the window the 1000 x 640 parent shows).
  ASSERT_TRUE(clickAt(2 * 370, 2 * 76));
  ASSERT_TRUE(waitFor([&] { return edits_.has("e0"); }));

  // Removed and attached again, as hosts do when the window is closed and reopened.
  ASSERT_EQ(view_->removed(), kResultOk);
  EXPECT_TRUE(parent_->children().empty());
  EXPECT_EQ(host_.registrations(), 0u);
  ASSERT_EQ(scale->setContentScaleFactor(1), kResultTrue);
  attach();
  EXPECT_GE(host_.registrations(), 1u);
  ASSERT_EQ(view_->removed(), kResultOk);
  EXPECT_EQ(host_.registrations(), 0u);
}

TEST_F(HostEditor, KeysFromTheHostAndTheNameEntryTakeTheFocusOnlyWhileNaming) {
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  attach();
  // Escape with nothing open is the host's.
  EXPECT_EQ(view_->onKeyDown(0, sdk::KEY_ESCAPE, 0), kResultFalse);
  ASSERT_TRUE(clickAt(888, 26));  // SAVE
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == window_; }));
  // Escape forwarded by the host leaves save mode and hands the keyboard back.
  EXPECT_EQ(view_->onKeyDown(0, sdk::KEY_ESCAPE, 0), kResultTrue);
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() != window_; }));
  EXPECT_TRUE(edits_.log.empty());

  // Return forwarded by the host saves the proposed name into the presets folder.
  ASSERT_TRUE(clickAt(888, 26));
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == window_; }));
  EXPECT_EQ(view_->onKeyDown(0, sdk::KEY_RETURN, 0), kResultTrue);
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(std::filesystem::exists(std::string(home) + "/Documents/Tindral Presets/My sound.tdp"));
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() != window_; }));
}

TEST_F(HostEditor, ClosingWhileTheListOrTheNameEntryIsOpenAndWhileTheHostAutomates) {
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  attach();
  const auto before = area(pixels(), 0, 60, 1000, 640);
  ASSERT_TRUE(clickAt(688, 26));  // the preset name: the list opens over the page
  ASSERT_TRUE(waitFor([&] { return area(pixels(), 0, 60, 1000, 640) != before; }));
  EXPECT_TRUE(pixels().writePng(ui::test::outputPath("host-editor-preset-list.png")));
  ASSERT_EQ(view_->removed(), kResultOk);
  EXPECT_TRUE(parent_->children().empty());

  attach();
  ASSERT_TRUE(clickAt(888, 26));  // SAVE: the name entry has the keyboard
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == window_; }));
  ASSERT_EQ(view_->removed(), kResultOk);
  EXPECT_EQ(host_.registrations(), 0u);

  // The host keeps automating with the window closed, then with the view released.
  for (int i = 0; i < 20; ++i) instance_->controller()->setParamNormalized(kCutoff, i / 20.0);
  host_.loop.runFor(100);
  view_->setFrame(nullptr);
  view_ = nullptr;
  for (int i = 0; i < 20; ++i) instance_->controller()->setParamNormalized(kCutoff, 1.0 - i / 20.0);
  EXPECT_TRUE(edits_.log.empty());
}

TEST_F(HostEditor, KeysOverTheEditorReachTheHostsWindowUnlessATextEntryIsOpen) {
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  attach();
  hostListensToKeys();
  EXPECT_FALSE(editorSelectsKeys());
  ASSERT_TRUE(overEditor(500, 300));
  ASSERT_TRUE(xdotool({"key", "space"}));
  EXPECT_EQ(hostKeyPresses(), 1);  // the host's transport key, as if the editor were not there

  // While the name is typed the keys are the editor's, and the host hears none of them.
  ASSERT_TRUE(clickAt(888, 26));  // SAVE
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == window_; }));
  EXPECT_TRUE(editorSelectsKeys());
  ASSERT_TRUE(xdotool({"type", "Pad"}));
  EXPECT_EQ(hostKeyPresses(), 0);
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == parent_->id; }));
  EXPECT_FALSE(editorSelectsKeys());
  ASSERT_TRUE(overEditor(500, 300));
  ASSERT_TRUE(xdotool({"key", "space"}));
  EXPECT_EQ(hostKeyPresses(), 1);
  EXPECT_TRUE(edits_.log.empty());
}

TEST_F(HostEditor, ATypedValueAndAWheelTurnAreOneEditEach) {
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  attach();
  hostListensToKeys();
  const std::string id = std::to_string(window_);
  // A double-click on Cutoff opens the entry, which takes the keyboard for the typing.
  ASSERT_TRUE(
      xdotool({"mousemove", "--window", id, "217", "415", "click", "--repeat", "2", "--delay", "60", "1"}));
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == window_; }));
  settle();
  EXPECT_TRUE(pixels().writePng(ui::test::outputPath("host-editor-value-entry.png")));
  edits_.log.clear();
  ASSERT_TRUE(xdotool({"type", "2.5k"}));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(waitFor([&] { return edits_.has("e24"); }));
  EXPECT_EQ(edits_.log, (std::vector<std::string>{"b24", "p24", "e24"}));
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == parent_->id; }));  // handed back
  Vst::ParamValue typed = -1;
  Vst::String128 text{};
  const char* k = "2.5k";
  for (int i = 0; k[i]; ++i) text[i] = static_cast<Vst::TChar>(k[i]);
  ASSERT_EQ(instance_->controller()->getParamValueByString(kCutoff, text, typed), kResultOk);
  EXPECT_DOUBLE_EQ(instance_->controller()->getParamNormalized(kCutoff), typed);
  EXPECT_EQ(hostKeyPresses(), 0);

  // Three notches up on Resonance: one begin, three values, one end a moment later.
  edits_.log.clear();
  const double before = instance_->controller()->getParamNormalized(kResonance);
  ASSERT_TRUE(
      xdotool({"mousemove", "--window", id, "282", "414", "click", "--repeat", "3", "--delay", "30", "4"}));
  ASSERT_TRUE(waitFor([&] { return edits_.has("e25"); }, 3000));
  EXPECT_EQ(edits_.log, (std::vector<std::string>{"b25", "p25", "p25", "p25", "e25"}));
  EXPECT_NEAR(instance_->controller()->getParamNormalized(kResonance), before + 0.03, 1e-6);
}

TEST_F(HostEditor, HidingOrClosingWithAnEntryOpenGivesTheKeyboardBackNeverToNone) {
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  attach();
  hostListensToKeys();
  xcb_connection_t* c = XServer::connection();

  // The host hides its window while the name is typed: the focus does not stay on nothing,
  // and the shown window has no half-finished entry waiting for keys.
  ASSERT_TRUE(clickAt(888, 26));  // SAVE
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == window_; }));
  xcb_unmap_window(c, parent_->id);
  xcb_flush(c);
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() != window_; }));
  settle();
  EXPECT_NE(ui::test::inputFocus(), xcb_window_t{XCB_WINDOW_NONE});
  xcb_map_window(c, parent_->id);
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, parent_->id, XCB_CURRENT_TIME);
  xcb_flush(c);
  settle();
  EXPECT_FALSE(editorSelectsKeys());  // the entry ended with the hiding
  ASSERT_TRUE(overEditor(500, 300));
  ASSERT_TRUE(xdotool({"key", "space"}));
  EXPECT_EQ(hostKeyPresses(), 1);

  // Closed with the entry open: the host's window has the keyboard again.
  ASSERT_TRUE(clickAt(888, 26));
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == window_; }));
  ASSERT_EQ(view_->removed(), kResultOk);
  EXPECT_EQ(ui::test::inputFocus(), parent_->id);

  // Reopened on the page it was closed on.
  attach();
  ASSERT_TRUE(clickAt(265 + 72 * 2, 26));  // HEAT
  settle();
  const auto heat = area(pixels(), 0, 60, 1000, 640);
  ASSERT_EQ(view_->removed(), kResultOk);
  attach();
  EXPECT_EQ(area(pixels(), 0, 60, 1000, 640), heat);
  EXPECT_TRUE(edits_.log.empty());
}

TEST_F(HostEditor, AHostThatHidesItsInnerWindowThenItsTopLevelLeavesTheFocusOnSomething) {
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  // The host's plug-in window holds an inner window the editor is embedded in; closing, the
  // host hides the inner one first, then the top-level.
  xcb_connection_t* c = XServer::connection();
  const xcb_window_t inner = xcb_generate_id(c);
  const uint32_t values[] = {0x202020};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, inner, parent_->id, 0, 0, 1000, 640, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XServer::screen()->root_visual, XCB_CW_BACK_PIXEL, values);
  xcb_map_window(c, inner);
  hostListensToKeys();
  ASSERT_EQ(
      view_->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(inner)), kPlatformTypeX11EmbedWindowID),
      kResultTrue);
  xcb_window_t editor = 0;
  ASSERT_TRUE(waitFor([&] {
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, inner), nullptr);
    if (tree && xcb_query_tree_children_length(tree) == 1) editor = xcb_query_tree_children(tree)[0];
    std::free(tree);
    return editor != 0 && !ui::test::readPixels(editor).rgb.empty();
  }));
  window_ = editor;
  settle();

  ASSERT_TRUE(clickAt(888, 26));  // SAVE: the name entry has the keyboard
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() == window_; }));
  xcb_unmap_window(c, inner);
  xcb_flush(c);
  ASSERT_TRUE(waitFor([&] { return ui::test::inputFocus() != window_; }));
  settle();
  EXPECT_EQ(ui::test::inputFocus(), parent_->id);  // handed back to the host's window
  xcb_unmap_window(c, parent_->id);
  xcb_flush(c);
  settle();
  EXPECT_NE(ui::test::inputFocus(), xcb_window_t{XCB_WINDOW_NONE});
  EXPECT_FALSE(editorSelectsKeys());

  ASSERT_EQ(view_->removed(), kResultOk);
  EXPECT_NE(ui::test::inputFocus(), xcb_window_t{XCB_WINDOW_NONE});
  xcb_destroy_window(c, inner);
  xcb_map_window(c, parent_->id);
  xcb_flush(c);
  EXPECT_TRUE(edits_.log.empty());
}

TEST_F(HostEditor, TwoInstancesShowTheirOwnEditorsAtOnce) {
  attach();
  auto other = newInstance();
  IPtr<IPlugView> otherView = owned(other->controller()->createView("editor"));
  ASSERT_TRUE(otherView);
  ui::test::TestPlugFrame otherHost;
  ui::test::ForeignWindow otherParent(1000, 640);
  otherView->setFrame(&otherHost);
  ASSERT_EQ(otherView->attached(otherParent.handle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
  ASSERT_EQ(otherParent.children().size(), 1u);
  const xcb_window_t otherWindow = otherParent.children()[0];
  ASSERT_TRUE(otherHost.loop.runUntil([&] { return !ui::test::readPixels(otherWindow).rgb.empty(); }, 5000));
  otherHost.loop.runFor(150);

  // Automation of the second instance shows in its window only.
  const auto mine = area(pixels(), 180, 385, 255, 465);
  const auto theirs = area(ui::test::readPixels(otherWindow), 180, 385, 255, 465);
  other->controller()->setParamNormalized(kCutoff, 0.0);
  ASSERT_TRUE(otherHost.loop.runUntil(
      [&] { return area(ui::test::readPixels(otherWindow), 180, 385, 255, 465) != theirs; }, 2000));
  settle();
  EXPECT_EQ(area(pixels(), 180, 385, 255, 465), mine);

  otherView->removed();
  EXPECT_EQ(otherHost.registrations(), 0u);
  EXPECT_GE(host_.registrations(), 1u);
  otherView->setFrame(nullptr);
}

}  // namespace
}  // namespace Tindral::test
