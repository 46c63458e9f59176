// The plug-in view bridge: platform type, size and content scale, and, under
// a virtual X server, attaching into a foreign parent with the host's run loop.
#include "test_host.h"
#include "x_server.h"

#include "sdk/key_codes.h"
#include "ui/timer.h"
#include "ui/vst/host_run_loop.h"
#include "ui/vst/vstgui_editor.h"
#include "ui/x11/x11_child_window.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <gtest/gtest.h>

namespace Tindral::ui {
namespace {

using namespace Steinberg;
using test::XServer;

constexpr Vst::ParamID kParam = 5;

class TestController : public Vst::EditController {
 public:
  TestController() {
    parameters.addParameter(STR16("Cutoff"), nullptr, 0, 0.5, Vst::ParameterInfo::kCanAutomate, kParam);
  }
};

// A small editor: a coloured frame, a 10 ms timer, and a key hook that takes 'a'.
class TestEditor : public VSTGUIEditor, public IKeyboardHook {
 public:
  explicit TestEditor(Vst::EditController* c) : VSTGUIEditor(c) { setRect(ViewRect(0, 0, 200, 100)); }
  bool open(void* parent, const PlatformType& type) override {
    if (frame) return false;
    ++opens;
    frame = new CFrame(CRect(0, 0, 200, 100), this);
    frame->setBackgroundColor(CColor(0, 0, 255));
    if (!frame->open(parent, type, frameConfig())) {
      frame->close();
      frame = nullptr;
      return false;
    }
    frame->registerKeyboardHook(this);
    timer = makeOwned<CVSTGUITimer>(
        frame->getRunLoop(), [this](CVSTGUITimer*) { ++ticks; }, 10);
    return true;
  }
  void close() override {
    ++closes;
    timer = nullptr;
    if (frame) {
      frame->unregisterKeyboardHook(this);
      frame->close();
      frame = nullptr;
    }
  }
  void onKeyboardEvent(KeyboardEvent& e, CFrame*) override {
    keys.push_back(e);
    if (e.character == U'a') e.consumed = true;
  }

  SharedPointer<CVSTGUITimer> timer;
  std::vector<KeyboardEvent> keys;
  int ticks = 0, opens = 0, closes = 0;
};

class PlugView : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = new TestController;
    controller->initialize(nullptr);
    controller->setComponentHandler(&handler);
    editor = new TestEditor(controller);
  }
  void TearDown() override {
    if (!editor) return;  // skipped before SetUp made anything
    if (editor->isAttached()) editor->removed();
    editor->release();
    controller->terminate();
    controller->release();
  }
  ViewRect size() {
    ViewRect r;
    EXPECT_EQ(editor->getSize(&r), kResultTrue);
    return r;
  }

  test::RecordingComponentHandler handler;
  TestController* controller = nullptr;
  TestEditor* editor = nullptr;
};

TEST_F(PlugView, AnswersForX11EmbeddingOnlyAndRefusesOtherTypes) {
  EXPECT_EQ(editor->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(editor->isPlatformTypeSupported("HWND"), kResultFalse);
  EXPECT_EQ(editor->isPlatformTypeSupported(nullptr), kResultFalse);
  int dummyParent = 0;
  EXPECT_EQ(editor->attached(&dummyParent, "HWND"), kResultFalse);
  EXPECT_EQ(editor->attached(nullptr, "X11EmbedWindowID"), kResultFalse);
  // No host loop and no loop of the program's own: nothing to run the window on.
  EXPECT_EQ(editor->attached(&dummyParent, "X11EmbedWindowID"), kResultFalse);
  EXPECT_EQ(editor->opens, 0);
  EXPECT_FALSE(editor->isAttached());
  EXPECT_EQ(editor->canResize(), kResultFalse);

  IPlugViewContentScaleSupport* scale = nullptr;
  ASSERT_EQ(editor->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scale)),
            kResultOk);
  EXPECT_EQ(scale, static_cast<IPlugViewContentScaleSupport*>(editor));
  scale->release();
  IPlugView* view = nullptr;
  ASSERT_EQ(editor->queryInterface(IPlugView::iid, reinterpret_cast<void**>(&view)), kResultOk);
  view->release();
}

TEST_F(PlugView, ContentScaleScalesTheReportedSizeAndOnlyThatSizeIsAccepted) {
  EXPECT_EQ(size().getWidth(), 200);
  EXPECT_EQ(editor->setContentScaleFactor(2), kResultTrue);
  EXPECT_EQ(size().getWidth(), 400);
  EXPECT_EQ(size().getHeight(), 200);
  ViewRect same(0, 0, 400, 200), other(0, 0, 200, 100);
  EXPECT_EQ(editor->onSize(&same), kResultTrue);
  EXPECT_EQ(editor->onSize(&other), kResultFalse);
  EXPECT_EQ(editor->onSize(nullptr), kInvalidArgument);

  // Repeated changes do not accumulate rounding: 1.3 then 1.5 is 300 x 150.
  editor->setContentScaleFactor(1.3f);
  EXPECT_EQ(size().getWidth(), 260);
  editor->setContentScaleFactor(1.5f);
  EXPECT_EQ(size().getWidth(), 300);
  EXPECT_EQ(size().getHeight(), 150);
  for (float bad :
       {0.f, -1.f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(editor->setContentScaleFactor(bad), kInvalidArgument);
  editor->setContentScaleFactor(1);
  EXPECT_EQ(size().getWidth(), 200);
  EXPECT_EQ(size().getHeight(), 100);
  EXPECT_EQ(editor->onKeyDown(u'a', 0, 0), kResultFalse);  // no frame: nothing takes keys
}

class AttachedPlugView : public PlugView {
 protected:
  void SetUp() override {
    if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
    PlugView::SetUp();
  }
};

TEST_F(AttachedPlugView, AttachesWithTheHostRunLoopDrawsTakesKeysScalesAndRemoves) {
  test::TestPlugFrame host;
  test::ForeignWindow parent(500, 300);
  editor->setFrame(&host);
  ASSERT_EQ(editor->attached(parent.handle(), "X11EmbedWindowID"), kResultTrue);
  ASSERT_NE(editor->getFrame(), nullptr);
  EXPECT_TRUE(editor->isAttached());

  // The view runs on the host's loop, and so do the frame's window and the timer.
  auto* hostLoop = dynamic_cast<HostRunLoop*>(editor->getRunLoop().get());
  ASSERT_NE(hostLoop, nullptr);
  EXPECT_EQ(editor->getFrame()->getRunLoop(), editor->getRunLoop());
  EXPECT_EQ(hostLoop->host(), static_cast<Linux::IRunLoop*>(&host));
  EXPECT_GE(host.registrations(), 3u);  // the X descriptor, the window's and the editor's timers

  auto children = parent.children();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(test::property32(children[0], "_XEMBED_INFO"), (std::vector<uint32_t>{0, 0}));
  ASSERT_TRUE(host.loop.runUntil(
      [&] {
        auto px = test::readPixels(children[0]);
        return editor->ticks >= 2 && !px.rgb.empty() && px.at(10, 10) == 0x0000ff;
      },
      5000));

  // Keys the host forwards go through the frame's hooks; only consumed ones say so.
  EXPECT_EQ(editor->onKeyDown(u'a', 0, 0), kResultTrue);
  EXPECT_EQ(editor->onKeyUp(u'b', 0, sdk::kShiftKey), kResultFalse);
  EXPECT_EQ(editor->onKeyDown(0, sdk::KEY_F5, 0), kResultFalse);
  ASSERT_EQ(editor->keys.size(), 3u);
  EXPECT_EQ(editor->keys[0].type, KeyboardEvent::Type::KeyDown);
  EXPECT_EQ(editor->keys[1].type, KeyboardEvent::Type::KeyUp);
  EXPECT_TRUE(editor->keys[1].modifiers.is(ModifierKey::Shift));
  EXPECT_EQ(editor->keys[2].virt, VirtualKey::F5);

  // Scale 2: the host is told the new size, and the window is drawn at twice the pixels.
  ASSERT_EQ(editor->setContentScaleFactor(2), kResultTrue);
  ASSERT_EQ(host.resizes.size(), 1u);
  EXPECT_EQ(host.resizes[0].getWidth(), 400);
  EXPECT_EQ(host.resizes[0].getHeight(), 200);
  EXPECT_EQ(size().getWidth(), 400);
  EXPECT_EQ(editor->getFrame()->getScaleFactor(), 2);
  ASSERT_TRUE(host.loop.runUntil([&] { return test::readPixels(children[0]).width == 400; }, 5000));

  EXPECT_EQ(editor->removed(), kResultOk);
  EXPECT_EQ(editor->closes, 1);
  EXPECT_EQ(editor->getFrame(), nullptr);
  EXPECT_FALSE(editor->isAttached());
  EXPECT_TRUE(parent.children().empty());
  EXPECT_EQ(host.registrations(), 0u);
  EXPECT_EQ(editor->getRunLoop(), nullptr);

  // Attached again, it opens again (hosts close and reopen editors).
  ASSERT_EQ(editor->attached(parent.handle(), "X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(editor->opens, 2);
  EXPECT_EQ(parent.children().size(), 1u);
  editor->removed();
  editor->setFrame(nullptr);
}

TEST_F(AttachedPlugView, WithoutAHostLoopTheProgramsOwnLoopIsUsedAndKept) {
  // The standalone program gives its poll loop and attaches without a host run loop.
  auto own = std::make_shared<PollRunLoop>();
  editor->setProgramRunLoop(own);
  test::TestPlugFrame frameWithoutLoop(false);
  test::ForeignWindow parent(300, 200);
  editor->setFrame(&frameWithoutLoop);
  ASSERT_EQ(editor->attached(parent.handle(), "X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(editor->getRunLoop(), own);
  ASSERT_TRUE(own->runUntil([&] { return editor->ticks >= 1; }, 5000));
  EXPECT_EQ(editor->attached(parent.handle(), "X11EmbedWindowID"), kResultFalse);  // already
  editor->removed();
  EXPECT_EQ(editor->getRunLoop(), nullptr);
  EXPECT_EQ(own->watchCount(), 0u);
  EXPECT_EQ(own->timerCount(), 0u);
  editor->setFrame(nullptr);
}

TEST_F(AttachedPlugView, AFailedOpenLeavesNoLoopBehind) {
  test::TestPlugFrame host;
  editor->setFrame(&host);
  // Not a window: the frame cannot open, attached fails and undoes everything.
  EXPECT_EQ(editor->attached(reinterpret_cast<void*>(uintptr_t{0x1fffff}), "X11EmbedWindowID"), kResultFalse);
  EXPECT_FALSE(editor->isAttached());
  EXPECT_EQ(editor->getFrame(), nullptr);
  EXPECT_EQ(editor->getRunLoop(), nullptr);
  EXPECT_EQ(host.registrations(), 0u);
  editor->setFrame(nullptr);
}

TEST_F(AttachedPlugView, TwoInstancesOnTwoHostLoopsNeverCross) {
  // Two plug-in instances in one process, each attached by a host with its own loop.
  auto* otherController = new TestController;
  otherController->initialize(nullptr);
  auto* other = new TestEditor(otherController);
  test::TestPlugFrame hostA, hostB;
  test::ForeignWindow parentA(300, 200), parentB(300, 200);
  editor->setFrame(&hostA);
  other->setFrame(&hostB);
  ASSERT_EQ(editor->attached(parentA.handle(), "X11EmbedWindowID"), kResultTrue);
  ASSERT_EQ(other->attached(parentB.handle(), "X11EmbedWindowID"), kResultTrue);

  auto hostOf = [](TestEditor* e) {
    return dynamic_cast<HostRunLoop*>(e->getFrame()->getRunLoop().get())->host();
  };
  EXPECT_EQ(hostOf(editor), static_cast<Linux::IRunLoop*>(&hostA));
  EXPECT_EQ(hostOf(other), static_cast<Linux::IRunLoop*>(&hostB));
  const size_t registeredB = hostB.registrations();
  EXPECT_GE(hostA.registrations(), 3u);
  EXPECT_EQ(registeredB, hostA.registrations());

  // Only A's host runs: only A's timer ticks and only A's window is painted.
  ASSERT_TRUE(hostA.loop.runUntil([&] { return editor->ticks >= 3; }, 5000));
  EXPECT_EQ(other->ticks, 0);
  auto* windowB = static_cast<X11ChildWindow*>(other->getFrame()->getPlatformWindow());
  EXPECT_EQ(windowB->paintCount(), 0);

  // Closing A takes back only what A registered; B then runs on its own host.
  editor->removed();
  EXPECT_EQ(hostA.registrations(), 0u);
  EXPECT_EQ(hostB.registrations(), registeredB);
  ASSERT_TRUE(hostB.loop.runUntil([&] { return other->ticks >= 1 && windowB->paintCount() > 0; }, 5000));
  other->removed();
  EXPECT_EQ(hostB.registrations(), 0u);

  editor->setFrame(nullptr);
  other->setFrame(nullptr);
  other->release();
  otherController->terminate();
  otherController->release();
}

}  // namespace
}  // namespace Tindral::ui
