// The X11 backends under a virtual X server: a frame in a child window of a foreign parent
// and in the standalone top-level window, drawn, clicked, typed into and closed.
#include "x_server.h"

#include "ui/frame.h"
#include "ui/knob.h"
#include "ui/poll_run_loop.h"
#include "ui/text_edit.h"
#include "ui/x11/x11_child_window.h"
#include "ui/x11/x11_top_level_window.h"
#include "ui/x11/x11_window_factory.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

namespace Tindral::ui {
namespace {

using test::XServer;

constexpr CColor kBackground(200, 30, 40);
constexpr CColor kPanel(20, 180, 60);

uint32_t rgb(CColor c) {
  return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

// A control that records the clicks it gets, in its parent's coordinates.
class ClickTarget : public CControl {
 public:
  using CControl::CControl;
  void onMouseDownEvent(MouseDownEvent& e) override {
    lastClick = e.mousePosition;
    buttons = e.buttonState;
    setValue(getValue() > 0.5f ? 0.f : 1.f);
    valueChanged();
    e.consumed = true;
  }
  void onMouseUpEvent(MouseUpEvent& e) override {
    e.consumed = true;
    ++releases;
  }
  CPoint lastClick;
  MouseButtons buttons;
  int releases = 0;
};

struct Listener : IControlListener {
  void valueChanged(CControl* c) override {
    ++changes;
    last = c;
  }
  int changes = 0;
  CControl* last = nullptr;
};

class X11Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  }
  void TearDown() override {
    if (frame) frame->close();
  }

  // A frame of 240 x 160: red background, a green panel at (20, 20, 120, 80), and in
  // the panel's space a click target and further views the tests add.
  void makeFrame() {
    frame = new CFrame(CRect(0, 0, 240, 160), nullptr);
    frame->setBackgroundColor(kBackground);
    panel = new CViewContainer(CRect(20, 20, 120, 80));
    panel->setBackgroundColor(kPanel);
    frame->addView(panel);
    target = new ClickTarget(CRect(10, 10, 50, 40), &listener, 7);
    panel->addView(target);
  }

  X11ChildWindow* childWindow() const { return static_cast<X11ChildWindow*>(frame->getPlatformWindow()); }

  bool pumpUntil(const std::function<bool()>& done, int ms = 5000) { return loop->runUntil(done, ms); }

  bool drawn() {
    auto px = test::readPixels(childWindow()->windowId());
    return !px.rgb.empty() && childWindow()->paintCount() > 0 && px.at(5, 5) == rgb(kBackground);
  }

  std::shared_ptr<PollRunLoop> loop = std::make_shared<PollRunLoop>();
  CFrame* frame = nullptr;
  CViewContainer* panel = nullptr;
  ClickTarget* target = nullptr;
  Listener listener;
};

TEST_F(X11Window, ChildOfForeignParentIsEmbeddedDrawnAndClosed) {
  test::ForeignWindow parent(400, 300);
  makeFrame();
  ASSERT_TRUE(frame->open(parent.handle(), PlatformType::kX11EmbedWindowID, {loop, &x11WindowFactory()}));
  auto* window = childWindow();
  xcb_window_t id = window->windowId();

  // The XEMBED info is there the moment open returns: version 0, flags 0.
  EXPECT_EQ(test::property32(id, "_XEMBED_INFO"), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(parent.children(), (std::vector<xcb_window_t>{id}));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(window->nativeHandle()), id);

  ASSERT_TRUE(pumpUntil([&] { return drawn(); }));
  auto px = test::readPixels(id);
  ASSERT_EQ(px.width, 240);
  ASSERT_EQ(px.height, 160);
  EXPECT_EQ(px.at(5, 5), rgb(kBackground));
  EXPECT_EQ(px.at(25, 25), rgb(kPanel));
  EXPECT_EQ(px.at(130, 90), rgb(kBackground));
  EXPECT_TRUE(px.writePng(test::outputPath("ui_x11_child_window.png")));

  // A repaint asked for later arrives through the run loop, not only on expose.
  int paints = window->paintCount();
  panel->setBackgroundColor(CColor(10, 20, 200));
  ASSERT_TRUE(pumpUntil([&] { return test::readPixels(id).at(25, 25) == 0x0a14c8; }));
  EXPECT_GT(window->paintCount(), paints);

  frame->close();
  frame = nullptr;
  EXPECT_TRUE(parent.children().empty());
  EXPECT_EQ(loop->watchCount(), 0u);
  EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(X11Window, OpeningFailsCleanlyWithoutAParentLoopOrWindowFactory) {
  makeFrame();
  // 0x1fffff is no window of this server.
  EXPECT_FALSE(frame->open(reinterpret_cast<void*>(uintptr_t{0x1fffff}), PlatformType::kX11EmbedWindowID,
                           {loop, &x11WindowFactory()}));
  EXPECT_FALSE(frame->isOpen());
  EXPECT_EQ(loop->watchCount(), 0u);

  test::ForeignWindow parent(100, 100);
  EXPECT_FALSE(frame->open(parent.handle(), PlatformType::kX11EmbedWindowID, {nullptr, &x11WindowFactory()}));
  EXPECT_FALSE(frame->open(parent.handle(), PlatformType::kX11EmbedWindowID, {loop}));  // no window system
  EXPECT_TRUE(parent.children().empty());
}

TEST_F(X11Window, ScaleFactorSizesTheWindowAndDividesInputBack) {
  if (!test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  test::ForeignWindow parent(600, 400);
  makeFrame();
  frame->setScaleFactor(2);
  ASSERT_TRUE(frame->open(parent.handle(), PlatformType::kX11EmbedWindowID, {loop, &x11WindowFactory()}));
  xcb_window_t id = childWindow()->windowId();
  ASSERT_TRUE(pumpUntil([&] { return drawn(); }));
  auto px = test::readPixels(id);
  ASSERT_EQ(px.width, 480);
  ASSERT_EQ(px.height, 320);
  // The panel's corner at frame (20, 20) lies at window pixel (40, 40).
  EXPECT_EQ(px.at(39, 39), rgb(kBackground));
  EXPECT_EQ(px.at(41, 41), rgb(kPanel));

  // Window pixel (100, 110) is frame (50, 55): (30, 35) in the panel's space.
  ASSERT_EQ(
      test::runCommand({"xdotool", "mousemove", "--window", std::to_string(id), "100", "110", "click", "1"}),
      0);
  ASSERT_TRUE(pumpUntil([&] { return listener.changes > 0 && target->releases > 0; }));
  EXPECT_EQ(target->lastClick, CPoint(30, 35));
  EXPECT_TRUE(target->buttons.isLeft());

  // Back to 1: the window shrinks again.
  frame->setScaleFactor(1);
  ASSERT_TRUE(pumpUntil([&] { return test::readPixels(id).width == 240; }));
}

TEST_F(X11Window, ClicksAndWheelReachControls) {
  if (!test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  test::ForeignWindow parent(300, 200);
  makeFrame();
  auto* knob = new CKnob(CRect(150, 20, 190, 60), &listener, 3);
  knob->setValue(0.5f);
  frame->addView(knob);
  ASSERT_TRUE(frame->open(parent.handle(), PlatformType::kX11EmbedWindowID, {loop, &x11WindowFactory()}));
  std::string id = std::to_string(childWindow()->windowId());
  ASSERT_TRUE(pumpUntil([&] { return drawn(); }));

  // Frame (45, 45) is the click target's (25, 25) in the panel's space.
  ASSERT_EQ(test::runCommand({"xdotool", "mousemove", "--window", id, "45", "45", "click", "1"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return listener.changes == 1 && target->releases == 1; }));
  EXPECT_EQ(listener.last, target);
  EXPECT_EQ(target->lastClick, CPoint(25, 25));
  EXPECT_EQ(target->getValue(), 1.f);

  // Button 4 is the wheel turned up: the knob goes up by its wheel step.
  ASSERT_EQ(test::runCommand({"xdotool", "mousemove", "--window", id, "170", "40", "click", "4"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return listener.changes == 2; }));
  EXPECT_EQ(listener.last, knob);
  EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
  ASSERT_EQ(test::runCommand({"xdotool", "click", "5"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return listener.changes == 3; }));
  EXPECT_NEAR(knob->getValue(), 0.5f, 1e-6);
}

// Closes its frame when the button goes up, as a close button does.
class CloseButton : public CView {
 public:
  using CView::CView;
  void onMouseDownEvent(MouseDownEvent& e) override { e.consumed = true; }
  void onMouseUpEvent(MouseUpEvent& e) override {
    e.consumed = true;
    getFrame()->close();
  }
};

TEST_F(X11Window, AReleaseThatClosesTheFrameTakesTheWindowAwayQuietly) {
  if (!test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  test::ForeignWindow parent(300, 200);
  makeFrame();
  frame->addView(new CloseButton(CRect(150, 20, 190, 60)));
  ASSERT_TRUE(frame->open(parent.handle(), PlatformType::kX11EmbedWindowID, {loop, &x11WindowFactory()}));
  std::string id = std::to_string(childWindow()->windowId());
  ASSERT_TRUE(pumpUntil([&] { return drawn(); }));
  ASSERT_EQ(test::runCommand({"xdotool", "mousemove", "--window", id, "170", "40", "click", "1"}), 0);
  // The frame was the only owner of itself: it and its window are gone.
  ASSERT_TRUE(pumpUntil([&] { return loop->watchCount() == 0; }));
  frame = nullptr;
  EXPECT_TRUE(parent.children().empty());
  EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(X11Window, TypingReachesAFocusedTextEntryAndFocusIsGivenBack) {
  if (!test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  test::ForeignWindow parent(300, 200);
  makeFrame();
  auto* entry = new CTextEdit(CRect(130, 100, 230, 120), &listener, 9, "");
  frame->addView(entry);
  ASSERT_TRUE(frame->open(parent.handle(), PlatformType::kX11EmbedWindowID, {loop, &x11WindowFactory()}));
  auto* window = childWindow();
  std::string id = std::to_string(window->windowId());
  ASSERT_TRUE(pumpUntil([&] { return drawn(); }));
  EXPECT_TRUE(window->detectableAutoRepeat());

  // The host has the focus; the editor takes it only for editing.
  xcb_set_input_focus(XServer::connection(), XCB_INPUT_FOCUS_PARENT, parent.id, XCB_CURRENT_TIME);
  ASSERT_EQ(test::inputFocus(), parent.id);
  ASSERT_EQ(test::runCommand({"xdotool", "mousemove", "--window", id, "180", "110", "click", "1"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return entry->isTextEditing(); }));
  EXPECT_EQ(test::inputFocus(), window->windowId());

  ASSERT_EQ(test::runCommand({"xdotool", "type", "--delay", "5", "Ab1x"}), 0);
  ASSERT_EQ(test::runCommand({"xdotool", "key", "BackSpace"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return entry->getText() == "Ab1"; }));

  ASSERT_EQ(test::runCommand({"xdotool", "key", "Return"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return !entry->isTextEditing(); }));
  EXPECT_TRUE(entry->getWasReturnPressed());
  EXPECT_EQ(listener.last, entry);
  EXPECT_EQ(test::inputFocus(), parent.id);
  EXPECT_FALSE(window->keyboardFocusTaken());
}

// Sees every key of the frame, for the checks of repeat flags and characters.
struct KeyLog : IKeyboardHook {
  void onKeyboardEvent(KeyboardEvent& e, CFrame*) override { events.push_back(e); }
  std::vector<KeyboardEvent> events;
};

TEST_F(X11Window, HeldKeysArriveAsRepeatsWithModifiersAndVirtualKeys) {
  if (!test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  test::ForeignWindow parent(300, 200);
  makeFrame();
  KeyLog log;
  frame->registerKeyboardHook(&log);
  ASSERT_TRUE(frame->open(parent.handle(), PlatformType::kX11EmbedWindowID, {loop, &x11WindowFactory()}));
  auto* window = childWindow();
  ASSERT_TRUE(pumpUntil([&] { return drawn(); }));
  window->setKeyboardFocus(true);

  // Held past the server's repeat delay (660 ms), the key repeats. With detectable
  // auto-repeat that is press, press, ..., release, the later presses flagged.
  ASSERT_EQ(test::runCommand({"xdotool", "keydown", "a", "sleep", "0.75", "keyup", "a", "key", "ctrl+b",
                              "key", "Left", "key", "F3", "key", "KP_Enter"}),
            0);
  auto isDown = [](const KeyboardEvent& e) { return e.type == KeyboardEvent::Type::KeyDown; };
  ASSERT_TRUE(pumpUntil([&] {
    return !log.events.empty() && log.events.back().virt == VirtualKey::Enter && !isDown(log.events.back());
  }));
  window->setKeyboardFocus(false);
  frame->unregisterKeyboardHook(&log);

  std::vector<KeyboardEvent> held, others;
  for (auto& e : log.events) (e.character == U'a' ? held : others).push_back(e);
  ASSERT_GE(held.size(), 3u);
  EXPECT_TRUE(isDown(held.front()));
  EXPECT_FALSE(held.front().isRepeat);
  for (size_t i = 1; i + 1 < held.size(); ++i) {
    EXPECT_TRUE(isDown(held[i])) << i;
    EXPECT_TRUE(held[i].isRepeat) << i;
  }
  EXPECT_FALSE(isDown(held.back()));

  ASSERT_EQ(others.size(), 8u);  // four keys, down and up
  // Control+b: the letter with the modifier, not a control code.
  EXPECT_EQ(others[0].character, U'b');
  EXPECT_TRUE(others[0].modifiers.is(ModifierKey::Control));
  EXPECT_FALSE(others[0].isRepeat);
  EXPECT_EQ(others[2].virt, VirtualKey::Left);
  EXPECT_EQ(others[2].character, 0u);
  EXPECT_EQ(others[4].virt, VirtualKey::F3);
  EXPECT_EQ(others[6].virt, VirtualKey::Enter);
}

TEST_F(X11Window, TopLevelWindowHoldsTheEditorAndReportsClose) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
  cairo_surface_flush(image);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
  data[0] = 0x80400000;  // half-transparent red, premultiplied
  data[1] = 0xff00ff00;
  cairo_surface_mark_dirty(image);
  X11Icon icon = iconFromSurface(image);
  cairo_surface_destroy(image);
  EXPECT_EQ(icon.argb, (std::vector<uint32_t>{0x80800000, 0xff00ff00}));

  const std::string title = "Tindral  \u00b7  test";
  auto top = X11TopLevelWindow::create(loop, CPoint(240, 160), title, {icon});
  ASSERT_TRUE(top);
  xcb_window_t id = top->windowId();
  EXPECT_EQ(test::propertyString(id, "_NET_WM_NAME"), title);
  // WM_NAME is of type STRING, which is Latin-1: the middle dot is one byte there.
  EXPECT_EQ(test::propertyString(id, "WM_NAME"), "Tindral  \xB7  test");
  EXPECT_EQ(latin1FromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xFF"), "\xE9t\xE9 ??");
  // Who owns the window, for the window manager: this process on this machine.
  EXPECT_EQ(test::property32(id, "_NET_WM_PID"), (std::vector<uint32_t>{static_cast<uint32_t>(getpid())}));
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(test::propertyString(id, "WM_CLIENT_MACHINE"), host);
  EXPECT_EQ(test::property32(id, "_NET_WM_ICON"), (std::vector<uint32_t>{2, 1, 0x80800000, 0xff00ff00}));
  auto hints = test::property32(id, "WM_NORMAL_HINTS");
  ASSERT_EQ(hints.size(), 18u);
  EXPECT_EQ(hints[5], 240u);  // minimum = maximum = the size
  EXPECT_EQ(hints[6], 160u);
  EXPECT_EQ(hints[7], 240u);
  EXPECT_EQ(hints[8], 160u);
  auto protocols = test::property32(id, "WM_PROTOCOLS");
  EXPECT_EQ(protocols, (std::vector<uint32_t>{test::atom("WM_DELETE_WINDOW")}));

  makeFrame();
  ASSERT_TRUE(frame->open(top->parentHandle(), PlatformType::kX11EmbedWindowID, {loop, &x11WindowFactory()}));
  top->show();
  ASSERT_TRUE(pumpUntil([&] { return drawn(); }));
  auto px = test::readPixels(id);
  EXPECT_EQ(px.at(25, 25), rgb(kPanel));
  EXPECT_TRUE(px.writePng(test::outputPath("ui_x11_top_level_window.png")));

  // Focus given to the main window moves on to the editor's window inside it.
  xcb_set_input_focus(XServer::connection(), XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
  std::free(
      xcb_get_input_focus_reply(XServer::connection(), xcb_get_input_focus(XServer::connection()), nullptr));
  ASSERT_TRUE(pumpUntil([&] { return test::inputFocus() == childWindow()->windowId(); }));
  EXPECT_TRUE(frame->windowHasFocus() || pumpUntil([&] { return frame->windowHasFocus(); }));
  // Settled, with nothing to paint, neither window keeps a timer: an idle program sleeps.
  EXPECT_TRUE(pumpUntil([&] { return loop->timerCount() == 0; }, 1000));

  // Activation goes to the window manager as _NET_ACTIVE_WINDOW; the test plays the
  // window manager for the moment by redirecting the root's structure requests.
  {
    xcb_connection_t* c = XServer::connection();
    xcb_window_t root = XServer::screen()->root;
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    ASSERT_EQ(
        xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &redirect)),
        nullptr);
    top->activate();
    bool asked = false;
    loop->runUntil(
        [&] {
          while (auto* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
              auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
              asked = asked || (m->window == id && m->type == test::atom("_NET_ACTIVE_WINDOW") &&
                                m->data.data32[0] == 1);
            }
            std::free(e);
          }
          return asked;
        },
        5000);
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &none);
    EXPECT_TRUE(asked);
  }

  // The window manager's close button arrives as WM_DELETE_WINDOW.
  bool closeAsked = false;
  top->setCloseCallback([&] { closeAsked = true; });
  xcb_client_message_event_t msg{};
  msg.response_type = XCB_CLIENT_MESSAGE;
  msg.format = 32;
  msg.window = id;
  msg.type = test::atom("WM_PROTOCOLS");
  msg.data.data32[0] = test::atom("WM_DELETE_WINDOW");
  xcb_send_event(XServer::connection(), 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&msg));
  xcb_flush(XServer::connection());
  ASSERT_TRUE(pumpUntil([&] { return closeAsked; }));

  frame->close();
  frame = nullptr;
  top.reset();
  auto* geometry =
      xcb_get_geometry_reply(XServer::connection(), xcb_get_geometry(XServer::connection(), id), nullptr);
  EXPECT_EQ(geometry, nullptr);  // the window is gone
  std::free(geometry);
  EXPECT_EQ(loop->watchCount(), 0u);
}

TEST_F(X11Window, ParentDestroyedFirstLeavesNothingToCrashOn) {
  auto parent = std::make_unique<test::ForeignWindow>(300, 200);
  makeFrame();
  ASSERT_TRUE(frame->open(parent->handle(), PlatformType::kX11EmbedWindowID, {loop, &x11WindowFactory()}));
  ASSERT_TRUE(pumpUntil([&] { return drawn(); }));
  parent.reset();  // a host that tears its window down before removing the view
  panel->setBackgroundColor(CColor(1, 2, 3));
  loop->runFor(60);
  frame->close();
  frame = nullptr;
  EXPECT_EQ(loop->timerCount(), 0u);
}

}  // namespace
}  // namespace Tindral::ui
