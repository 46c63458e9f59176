// Tindral's LV2 UI embedded as hosts embed it: loaded through suil into an X11 parent window
// of the test's own under a virtual X server, driven by idle calls. It draws each page,
// turns an edit into a touched port write, moves a knob on the host's port event, follows
// the host's scale factor, closes without leaving a window, and runs twice side by side.
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <suil/suil.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "lv2/port_map.h"
#include "tests/lv2_ui/lv2_ui_test_support.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/ui_x11/x_server.h"

namespace Tindral::lv2 {
namespace {

using test::HostRecord;
using ui::test::XServer;

constexpr const char* kPluginUri = "https://brellic.example/plugins/tindral";
constexpr const char* kUiUri = "https://brellic.example/plugins/tindral#ui";

std::string bundleDir() {
  return std::string(TINDRAL_LV2_BUNDLE_DIR) + "/";
}

// What a host gives every UI: a URID map, the size it was told, its window.
struct EmbeddingHost {
  static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
    auto& uris = static_cast<EmbeddingHost*>(handle)->uris;
    auto it = uris.find(uri);
    if (it != uris.end()) return it->second;
    const auto id = static_cast<LV2_URID>(uris.size() + 1);
    uris.emplace(uri, id);
    return id;
  }
  static int resized(LV2UI_Feature_Handle handle, int width, int height) {
    auto* self = static_cast<EmbeddingHost*>(handle);
    self->width = width;
    self->height = height;
    return 0;
  }
  std::map<std::string, LV2_URID> uris;
  int width = 0, height = 0;
};

static void touchOf(SuilController controller, uint32_t port, bool grabbed) {
  HostRecord::touch(controller, port, grabbed);
}
static void writeOf(SuilController controller, uint32_t port, uint32_t size, uint32_t protocol,
                    const void* buffer) {
  HostRecord::write(controller, port, size, protocol, buffer);
}

// One embedded UI: its parent window, the host's side and the suil instance.
class EmbeddedUi {
 public:
  // scale: the host's ui:scaleFactor option, or 0 for none. The parent is the scaled size.
  explicit EmbeddedUi(float scale = 0)
      : parent_(static_cast<int>(1000 * (scale > 0 ? scale : 1)),
                static_cast<int>(640 * (scale > 0 ? scale : 1))) {
    suilHost_ = suil_host_new(writeOf, nullptr, nullptr, nullptr);
    suil_host_set_touch_func(suilHost_, touchOf);
    map_ = {&host_, &EmbeddingHost::map};
    resize_ = {&host_, &EmbeddingHost::resized};
    scale_ = scale;
    options_[0] = {LV2_OPTIONS_INSTANCE,
                   0,
                   EmbeddingHost::map(&host_, LV2_UI__scaleFactor),
                   sizeof(float),
                   EmbeddingHost::map(&host_, "http://lv2plug.in/ns/ext/atom#Float"),
                   &scale_};
    options_[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    features_[0] = {LV2_UI__parent, parent_.handle()};
    features_[1] = {LV2_UI__resize, &resize_};
    features_[2] = {LV2_URID__map, &map_};
    features_[3] = {LV2_UI__idleInterface, nullptr};
    features_[4] = {LV2_OPTIONS__options, options_};
    const LV2_Feature* list[] = {
        &features_[0], &features_[1], &features_[2], &features_[3], scale > 0 ? &features_[4] : nullptr,
        nullptr};
    const std::string binary = bundleDir() + "TindralUI.so";
    instance_ = suil_instance_new(suilHost_, &record_, LV2_UI__X11UI, kPluginUri, kUiUri, LV2_UI__X11UI,
                                  bundleDir().c_str(), binary.c_str(), list);
    if (instance_)
      idle_ = static_cast<const LV2UI_Idle_Interface*>(
          suil_instance_extension_data(instance_, LV2_UI__idleInterface));
    // Opening, the UI asks the plug-in for the sound's name and its playing settings; the
    // tests look at the writes that follow.
    openingWrites_ = record_.writes;
    openingLog_ = record_.log;
    record_.clear();
  }
  ~EmbeddedUi() {
    close();
    suil_host_free(suilHost_);
  }
  void close() {
    if (instance_) suil_instance_free(std::exchange(instance_, nullptr));
  }

  bool isOpen() const { return instance_ && idle_; }
  // The host's idle calls for ms milliseconds, as a host's UI loop makes them.
  void pump(int ms = 150) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      EXPECT_EQ(idle_->idle(suil_instance_get_handle(instance_)), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  xcb_window_t window() const {
    return static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(suil_instance_get_widget(instance_)));
  }
  void portEvent(uint32_t port, float value) {
    suil_instance_port_event(instance_, port, sizeof value, 0, &value);
  }
  bool xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool", "mousemove", "--window", std::to_string(window())};
    argv.insert(argv.end(), args.begin(), args.end());
    const bool ok = ui::test::runCommand(argv) == 0;
    pump();
    return ok;
  }
  ui::test::Pixels pixels() const { return ui::test::readPixels(window()); }

  ui::test::ForeignWindow parent_;
  EmbeddingHost host_;
  std::string openingLog_;
  HostRecord record_;
  std::vector<HostRecord::Write> openingWrites_;

 private:
  SuilHost* suilHost_ = nullptr;
  SuilInstance* instance_ = nullptr;
  const LV2UI_Idle_Interface* idle_ = nullptr;
  LV2_URID_Map map_{};
  LV2UI_Resize resize_{};
  float scale_ = 1;
  LV2_Options_Option options_[2]{};
  LV2_Feature features_[5]{};
};

// How many pixels of a rectangle differ between two pictures of one window.
int differingPixels(const ui::test::Pixels& a, const ui::test::Pixels& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

class SuilEmbed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
    if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is missing";
  }
};

TEST_F(SuilEmbed, OpensInTheParentDrawsEveryPageAndClosesWithoutAWindowLeft) {
  EmbeddedUi ui;
  ASSERT_TRUE(ui.isOpen());
  EXPECT_EQ(ui.host_.width, 1000);
  EXPECT_EQ(ui.host_.height, 640);
  ASSERT_EQ(ui.parent_.children(), std::vector<xcb_window_t>{ui.window()});
  ui.pump();
  // No grab, no focus: the host keeps the keyboard.
  EXPECT_NE(ui::test::inputFocus(), ui.window());

  const char* names[] = {"osc", "fx", "heat", "global"};
  ui::test::Pixels previous;
  for (int page = 0; page < 4; ++page) {
    ASSERT_TRUE(ui.xdotool({std::to_string(232 + 72 * page + 33), "26", "click", "1"}));
    const ui::test::Pixels shot = ui.pixels();
    ASSERT_EQ(shot.width, 1000);
    ASSERT_EQ(shot.height, 640);
    EXPECT_TRUE(shot.writePng(ui::test::outputPath(std::string("lv2-ui-") + names[page] + ".png")));
    // Each page shows something of its own below the header.
    if (page > 0) {
      EXPECT_GT(differingPixels(shot, previous, 0, 60, 1000, 640), 1000) << names[page];
    }
    previous = shot;
  }
  EXPECT_TRUE(ui.record_.writes.empty());  // changing pages edits nothing
  // Opening wrote one message: one patch:Get for the sound's name and the playing settings,
  // to the atom input.
  ASSERT_EQ(ui.openingWrites_.size(), 1u);
  EXPECT_EQ(ui.openingLog_, "w" + std::to_string(kMidiInPort));
  EXPECT_EQ(ui.openingWrites_[0].protocol, EmbeddingHost::map(&ui.host_, LV2_ATOM__eventTransfer));

  ui.close();
  EXPECT_TRUE(ui.parent_.children().empty());
}

TEST_F(SuilEmbed, AWheelTurnIsATouchedFloatWriteAndAPortEventMovesTheKnob) {
  EmbeddedUi ui;
  ASSERT_TRUE(ui.isOpen());
  ui.pump();
  const uint32_t volume = portIndexOfParam(ParamId::Volume);
  const std::string p = std::to_string(volume);

  // The master volume knob at (950, 9), 34 across. The wheel's gesture ends a moment after
  // the last notch.
  ASSERT_TRUE(ui.xdotool({"967", "26", "click", "4"}));
  ui.pump(500);
  EXPECT_EQ(ui.record_.log, "t" + p + "+ w" + p + " t" + p + "-");
  ASSERT_EQ(ui.record_.writes.size(), 1u);
  EXPECT_EQ(ui.record_.writes[0].protocol, 0u);
  EXPECT_GT(ui.record_.writes[0].value, -6.0f);  // up from the default -6 dB
  EXPECT_LE(ui.record_.writes[0].value, 6.0f);

  const ui::test::Pixels before = ui.pixels();
  ui.record_.clear();
  ui.portEvent(volume, -48.0f);
  ui.pump(100);
  const ui::test::Pixels after = ui.pixels();
  EXPECT_GT(differingPixels(before, after, 940, 0, 1000, 50), 20);
  EXPECT_LT(differingPixels(before, after, 0, 60, 1000, 640), 1);  // nothing else moved
  EXPECT_TRUE(after.writePng(ui::test::outputPath("lv2-ui-volume-moved.png")));
  EXPECT_TRUE(ui.record_.writes.empty());  // the host's change is not written back

  // A cutoff change from the host repaints the filter display on the OSC page.
  ui.portEvent(portIndexOfParam(ParamId::FilterCutoff), 150.0f);
  ui.pump(100);
  EXPECT_GT(differingPixels(after, ui.pixels(), 0, 60, 1000, 640), 50);
}

TEST_F(SuilEmbed, TheHostsScaleFactorScalesTheWindowAndItsSize) {
  EmbeddedUi ui(1.25f);  // what fits the virtual screen
  ASSERT_TRUE(ui.isOpen());
  EXPECT_EQ(ui.host_.width, 1250);
  EXPECT_EQ(ui.host_.height, 800);
  ui.pump();
  const ui::test::Pixels shot = ui.pixels();
  EXPECT_EQ(shot.width, 1250);
  EXPECT_EQ(shot.height, 800);
  EXPECT_TRUE(shot.writePng(ui::test::outputPath("lv2-ui-scaled.png")));
}

// The user's size reaches the host as ui:resize and the window follows; the choice lands in
// a settings file of the test's own.
class SuilEmbedZoom : public Tindral::test::TempHomeTest {
 protected:
  void SetUp() override {
    if (!ui::test::XServer::ensure()) GTEST_SKIP() << ui::test::XServer::whyUnavailable();
    if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    TempHomeTest::SetUp();
  }
};

TEST_F(SuilEmbedZoom, ASizeOnTheGlobalPageResizesThroughTheHost) {
  EmbeddedUi ui;
  ASSERT_TRUE(ui.isOpen());
  ui.pump();
  ASSERT_TRUE(ui.xdotool({"481", "26", "click", "1"}));   // GLOBAL
  ASSERT_TRUE(ui.xdotool({"677", "348", "click", "1"}));  // 125 %
  EXPECT_EQ(ui.host_.width, 1250);
  EXPECT_EQ(ui.host_.height, 800);
  EXPECT_EQ(ui.pixels().width, 1250);
  ASSERT_TRUE(ui.xdotool({"764", "435", "click", "1"}));  // 100 %, at its place at 125 %
  EXPECT_EQ(ui.host_.width, 1000);
  EXPECT_EQ(ui.host_.height, 640);
}

TEST_F(SuilEmbed, TwoInstancesSideBySideEachEditTheirOwnPlugin) {
  EmbeddedUi left;
  EmbeddedUi right;
  ASSERT_TRUE(left.isOpen());
  ASSERT_TRUE(right.isOpen());
  left.pump();
  right.pump();
  ASSERT_TRUE(right.xdotool({"967", "26", "click", "4"}));
  right.pump(500);  // the wheel's gesture ends
  left.pump();
  EXPECT_TRUE(left.record_.writes.empty());
  EXPECT_EQ(right.record_.writes.size(), 1u);

  // Both draw; closing one leaves the other running.
  const ui::test::Pixels rightShot = right.pixels();
  EXPECT_EQ(rightShot.width, 1000);
  left.close();
  EXPECT_TRUE(left.parent_.children().empty());
  right.portEvent(portIndexOfParam(ParamId::Volume), -48.0f);
  right.pump();
  EXPECT_GT(differingPixels(rightShot, right.pixels(), 940, 0, 1000, 50), 20);
}

}  // namespace
}  // namespace Tindral::lv2
