// Undo, A/B, the clipboard and the editor's sizes as a host sees them: the bundle's editor
// in a foreign X11 window under a virtual X server, keys passed by the host (onKeyDown),
// clicks from xdotool, the clipboard read and written by xclip and by a second instance.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/source/fstreamer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "sdk/key_codes.h"
#include "tests/host/edit_log.h"
#include "tests/host/host_fixture.h"
#include "tests/ui_x11/test_host.h"
#include "tests/ui_x11/x_server.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using sdk::kControlKey;
using sdk::kShiftKey;
using ui::test::XServer;

constexpr Vst::ParamID kOscBOn = 10;
constexpr Vst::ParamID kCutoff = 24;

// A shell command run on a thread of its own, so the editor's loop keeps answering the
// X server while the command waits for it; its standard output is kept.
class Background {
 public:
  explicit Background(std::string command)
      : thread_([this, command = std::move(command)] {
          if (FILE* p = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output_.append(buffer, n);
            status_ = ::pclose(p);
          }
          done_ = true;
        }) {}
  ~Background() { thread_.join(); }
  bool done() const { return done_; }
  const std::string& output() const { return output_; }
  int status() const { return status_; }

 private:
  std::string output_;
  int status_ = -1;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class HostEditing : public PluginTest {
 protected:
  void SetUp() override {
    if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
    if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    PluginTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::remove(settingsFile());
    parent_ = std::make_unique<ui::test::ForeignWindow>(2000, 1280);
    instance_->controller()->setComponentHandler(&edits_);
    view_ = owned(instance_->controller()->createView("editor"));
    ASSERT_TRUE(view_);
    view_->setFrame(&host_);
    ASSERT_EQ(view_->attached(parent_->handle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
    ASSERT_EQ(parent_->children().size(), 1u);
    window_ = parent_->children()[0];
    ASSERT_TRUE(host_.loop.runUntil([&] { return !ui::test::readPixels(window_).rgb.empty(); }, 5000));
    host_.loop.runFor(150);
  }
  void TearDown() override {
    if (view_) {
      view_->removed();
      view_->setFrame(nullptr);
      view_ = nullptr;
    }
    if (instance_) instance_->controller()->setComponentHandler(nullptr);
    std::error_code ignored;
    std::filesystem::remove(settingsFile(), ignored);
    PluginTest::TearDown();
  }
  static std::filesystem::path settingsFile() {
    return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Tindral" / "settings.txt";
  }
  // A click at window pixels.
  bool clickAt(double x, double y) {
    const bool ok = ui::test::runCommand({"xdotool", "mousemove", "--window", std::to_string(window_),
                                          std::to_string(static_cast<int>(x)),
                                          std::to_string(static_cast<int>(y)), "click", "1"}) == 0;
    host_.loop.runFor(150);
    return ok;
  }
  // A key the host passes on, as hosts do for keys their own window receives.
  void ctrlKey(char16 key, bool shift = false) {
    view_->onKeyDown(key, 0, static_cast<int16>(kControlKey | (shift ? kShiftKey : 0)));
    host_.loop.runFor(50);
  }
  double value(Vst::ParamID id) { return instance_->controller()->getParamNormalized(id); }
  // Runs the host's loop in short slices until done: a command finishing on its thread is
  // no event of the loop's.
  bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    for (int waited = 0; waited < ms && !done(); waited += 20) host_.loop.runFor(20);
    return done();
  }
  std::pair<int, int> windowSize() {
    xcb_connection_t* c = XServer::connection();
    auto* r = xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr);
    std::pair<int, int> size = r ? std::make_pair(int{r->width}, int{r->height}) : std::make_pair(0, 0);
    std::free(r);
    return size;
  }

  EditLog edits_;
  ui::test::TestPlugFrame host_;
  std::unique_ptr<ui::test::ForeignWindow> parent_;
  IPtr<IPlugView> view_;
  xcb_window_t window_ = 0;
};

TEST_F(HostEditing, UndoSendsTheOldValueAsAnEditAndTheHostsAutomationIsNoStep) {
  ASSERT_TRUE(clickAt(762, 76));  // OSC B's switch
  const double switched = value(kOscBOn);
  instance_->controller()->setParamNormalized(kCutoff, 0.2);  // automation
  edits_.last.clear();
  ctrlKey('z');
  EXPECT_NE(value(kOscBOn), switched);
  ASSERT_TRUE(edits_.last.count(kOscBOn));
  EXPECT_EQ(edits_.last[kOscBOn], value(kOscBOn));
  EXPECT_FALSE(edits_.last.count(kCutoff));
  EXPECT_DOUBLE_EQ(value(kCutoff), 0.2);
  ctrlKey('z', true);  // redo
  EXPECT_EQ(value(kOscBOn), switched);
  EXPECT_EQ(edits_.last[kOscBOn], switched);
}

TEST_F(HostEditing, EachSizeResizesTheHostWindowAndClicksLandOnTheirControl) {
  ASSERT_TRUE(clickAt(265 + 72 * 3, 26));  // GLOBAL
  const int percents[] = {75, 100, 125, 150, 200};
  double scale = 1;
  for (int i = 0; i < 5; ++i) {
    // The size button's centre on the GLOBAL page, in the window's pixels at its size now.
    ASSERT_TRUE(clickAt((545 + 66 * i) * scale, (56 + 292) * scale));
    scale = percents[i] / 100.0;
    ASSERT_FALSE(host_.resizes.empty());
    EXPECT_EQ(host_.resizes.back().getWidth(), std::lround(1000 * scale)) << percents[i];
    EXPECT_EQ(host_.resizes.back().getHeight(), std::lround(640 * scale)) << percents[i];
    ASSERT_TRUE(host_.loop.runUntil([&] { return windowSize().first == std::lround(1000 * scale); }, 2000))
        << percents[i];
    EXPECT_EQ(windowSize().second, std::lround(640 * scale));
  }
  ViewRect size;
  view_->getSize(&size);
  EXPECT_EQ(size.getWidth(), 2000);
  // At 200 %, a click on OSC A's switch (page OSC) is one edit of it.
  ASSERT_TRUE(clickAt((265) * 2, 26 * 2));
  edits_.last.clear();
  ASSERT_TRUE(clickAt(370 * 2, 76 * 2));
  EXPECT_TRUE(edits_.last.count(0));
  // Back at 100 % through the GLOBAL page.
  ASSERT_TRUE(clickAt((265 + 72 * 3) * 2, 26 * 2));
  ASSERT_TRUE(clickAt((545 + 66) * 2, (56 + 292) * 2));
  EXPECT_EQ(host_.resizes.back().getWidth(), 1000);
}

TEST_F(HostEditing, CopyAndPasteThroughTheXClipboard) {
  if (!ui::test::haveCommand("xclip")) GTEST_SKIP() << "xclip is not installed";
  instance_->controller()->setParamNormalized(kCutoff, 0.125);
  ctrlKey('c');
  {
    Background read("timeout 10 xclip -selection clipboard -o -t UTF8_STRING");
    ASSERT_TRUE(pumpUntil([&] { return read.done(); }));
    EXPECT_EQ(read.status(), 0);
    EXPECT_EQ(read.output().rfind("Tindral preset 2\nname=", 0), 0u) << read.output();
    EXPECT_NE(read.output().find("\n24=0.125\n"), std::string::npos);
  }

  // Text from another program: first no sound, then a sound.
  {
    Background write("printf 'lunch at noon?' | timeout 10 xclip -selection clipboard -i -quiet -loops 1");
    host_.loop.runFor(300);
    edits_.clear();
    ctrlKey('v');
    ASSERT_TRUE(pumpUntil([&] { return write.done(); }));
    host_.loop.runFor(100);
    EXPECT_EQ(edits_.log.size(), 0u);
  }
  {
    Background write(
        "printf 'Tindral preset 2\\nname=Chat Bass\\n24=0.75\\n' | timeout 10 xclip -selection clipboard -i "
        "-quiet "
        "-loops 1");
    host_.loop.runFor(300);
    ctrlKey('v');
    ASSERT_TRUE(pumpUntil([&] { return write.done() && value(kCutoff) == 0.75; }));
    EXPECT_EQ(edits_.last[kCutoff], 0.75);
  }

  // Between two instances' editors.
  auto other = newInstance();
  IPtr<IPlugView> otherView = owned(other->controller()->createView("editor"));
  ui::test::TestPlugFrame otherHost;
  ui::test::ForeignWindow otherParent(1000, 640);
  otherView->setFrame(&otherHost);
  ASSERT_EQ(otherView->attached(otherParent.handle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
  instance_->controller()->setParamNormalized(kCutoff, 0.3);
  ctrlKey('c');
  otherView->onKeyDown('v', 0, kControlKey);
  for (int i = 0; i < 100 && other->controller()->getParamNormalized(kCutoff) != 0.3; ++i) {
    host_.loop.runFor(10);
    otherHost.loop.runFor(10);
  }
  EXPECT_EQ(other->controller()->getParamNormalized(kCutoff), 0.3);
  otherView->removed();
  otherView->setFrame(nullptr);
}

TEST_F(HostEditing, TheABSlotsComeBackWithTheSession) {
  // A as the controller has it (this test host passes no edit on to the processor, so
  // the sound it saves keeps the default: B below).
  instance_->controller()->setParamNormalized(kCutoff, 0.1);
  const double a = value(kCutoff);
  ASSERT_TRUE(clickAt(398, 47));  // A/B: B shown
  auto stream = owned(new MemoryStream());
  ASSERT_EQ(instance_->controller()->getState(stream), kResultOk);
  const std::vector<uint8_t> sound = instance_->componentState();

  auto other = newInstance();
  other->restore(sound);
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(other->controller()->setState(stream), kResultOk);
  IPtr<IPlugView> otherView = owned(other->controller()->createView("editor"));
  ui::test::TestPlugFrame otherHost;
  ui::test::ForeignWindow otherParent(1000, 640);
  otherView->setFrame(&otherHost);
  ASSERT_EQ(otherView->attached(otherParent.handle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
  ASSERT_EQ(otherParent.children().size(), 1u);
  const xcb_window_t otherWindow = otherParent.children()[0];
  ASSERT_TRUE(otherHost.loop.runUntil([&] { return !ui::test::readPixels(otherWindow).rgb.empty(); }, 5000));
  const double b = other->controller()->getParamNormalized(kCutoff);
  ASSERT_NE(b, a);
  otherView->onKeyDown('z', 0, kControlKey);  // nothing to undo in a restored session
  otherHost.loop.runFor(50);
  EXPECT_EQ(other->controller()->getParamNormalized(kCutoff), b);
  // Its A/B switch brings back A.
  ASSERT_EQ(ui::test::runCommand(
                {"xdotool", "mousemove", "--window", std::to_string(otherWindow), "398", "47", "click", "1"}),
            0);
  ASSERT_TRUE(
      otherHost.loop.runUntil([&] { return other->controller()->getParamNormalized(kCutoff) == a; }, 2000));
  otherView->removed();
  otherView->setFrame(nullptr);
}

}  // namespace
}  // namespace Tindral::test
