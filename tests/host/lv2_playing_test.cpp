// Tindral.lv2's playing settings through a host, its UI wired to its DSP as a host wires
// them: the UI's patch messages reach the atom input, the notify port's events come back
// to the UI as port events. The MPE switch and the bend range play member channels apart,
// a zone message shows in the UI, the tuning list plays the chosen file (read by the
// worker) and refuses a bad one, and a saved session brings MPE and the tuning back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <lv2/atom/atom.h>

#include "lv2/port_map.h"
#include "lv2/ui/lv2_editor_host.h"
#include "tests/host/lv2_host.h"
#include "tests/support/tone_level.h"

namespace Tindral::test {
namespace {

namespace fs = std::filesystem;

constexpr double kRate = 48000.0;

double hzOf(double pitch) {
  return 440.0 * std::exp2((pitch - 69.0) / 12.0);
}

// One UI on one DSP instance.
struct Wired {
  Wired(Lv2World& world, Lv2Instance& instance) : world_(world), dsp(instance) {
    dsp.onNotify = [this](const LV2_Atom* atom) {
      ui.portEvent(lv2::notifyPort(), static_cast<uint32_t>(sizeof(LV2_Atom) + atom->size),
                   world_.urids().map(LV2_ATOM__eventTransfer), atom);
    };
    ui.requestDspState();  // as the editor asks when it opens
  }
  ~Wired() { dsp.onNotify = nullptr; }
  static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                    const void* buffer) {
    auto* self = static_cast<Wired*>(controller);
    if (port == lv2::kMidiInPort && protocol == self->world_.urids().map(LV2_ATOM__eventTransfer))
      self->dsp.sendAtom(buffer, size);
  }
  void settle() { dsp.render(512, 256); }

  Lv2World& world_;
  Lv2Instance& dsp;
  lv2::Lv2EditorHost ui{write, this, nullptr, world_.urids().mapFeature()};
};

class Lv2Playing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_.plugin(), nullptr);
    ASSERT_TRUE(dsp_.valid());
    dsp_.render(static_cast<int64_t>(kRate), 256);  // the master gain settles
  }
  static fs::path tuningsFolder() { return fs::path(std::getenv("HOME")) / "Documents" / "Tindral Tunings"; }
  static void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // 19 equal steps to the octave.
  static std::string nineteen() {
    std::string text = "Nineteen equal\n19\n";
    for (int k = 1; k < 19; ++k) text += std::to_string(1200.0 * k / 19.0) + "\n";
    return text + "2/1\n";
  }

  Lv2World world_;
  Lv2Instance dsp_{world_, kRate};
};

TEST_F(Lv2Playing, TheSwitchAndTheBendRangePlayMemberChannelsApartAndTheZoneMessageShows) {
  Wired wired(world_, dsp_);
  wired.settle();
  EXPECT_FALSE(wired.ui.mpeOn());
  EXPECT_EQ(wired.ui.currentTuningName(), "12-TET (standard)");

  wired.ui.setMpeOn(true);
  wired.ui.setPerNoteBendRange(24.0);
  wired.settle();
  // Channel 2 bent up a quarter (6 of 24 semitones), channel 3 down a quarter.
  const Stereo out =
      dsp_.render(48000, 256, {{0, 0x91, 57, 100}, {0, 0x92, 72, 100}, {0, 0xE1, 0, 80}, {0, 0xE2, 0, 48}});
  EXPECT_GT(toneLevel(out.left, hzOf(63)), 0.02);
  EXPECT_GT(toneLevel(out.left, hzOf(66)), 0.02);
  EXPECT_LT(toneLevel(out.left, hzOf(57)), toneLevel(out.left, hzOf(63)) * 0.02);
  EXPECT_LT(toneLevel(out.left, hzOf(72)), toneLevel(out.left, hzOf(66)) * 0.02);

  // The MIDI the plug-in hears changes what the UI shows: the zone's end, the zone, RPN 0.
  dsp_.render(256, 256, {{0, 0xB0, 101, 0}, {0, 0xB0, 100, 6}, {0, 0xB0, 6, 0}});
  EXPECT_FALSE(wired.ui.mpeOn());
  dsp_.render(256, 256, {{0, 0xB0, 101, 0}, {0, 0xB0, 100, 6}, {0, 0xB0, 6, 15}});
  EXPECT_TRUE(wired.ui.mpeOn());
  dsp_.render(256, 256, {{0, 0xB1, 101, 0}, {0, 0xB1, 100, 0}, {0, 0xB1, 6, 12}});
  EXPECT_EQ(wired.ui.perNoteBendRange(), 12.0);
}

TEST_F(Lv2Playing, TheTuningListPlaysTheFileRefusesABadOneAndTheSessionKeepsItWithMpe) {
  writeFile(tuningsFolder() / "Nineteen.scl", nineteen());
  writeFile(tuningsFolder() / "Broken.scl", "Broken\n1\n-100.0\n");
  Wired wired(world_, dsp_);
  wired.settle();
  const std::vector<std::string> names = wired.ui.tuningNames();
  ASSERT_EQ(names, (std::vector<std::string>{"12-TET (standard)", "Broken", "Nineteen"}));
  std::string message;
  EXPECT_FALSE(wired.ui.chooseTuning(1, message));
  EXPECT_NE(message.find("Broken"), std::string::npos) << message;
  ASSERT_TRUE(wired.ui.chooseTuning(2, message)) << message;
  wired.settle();
  EXPECT_EQ(wired.ui.currentTuningName(), "Nineteen");
  wired.ui.setMpeOn(true);
  wired.settle();

  // Key 70 is one of 19 steps above 440 Hz.
  const double step = 440.0 * std::exp2(1.0 / 19.0);
  const std::vector<MidiAt> note = {{0, 0x90, 70, 100}, {40000, 0x80, 70, 0}};
  Stereo out = dsp_.render(48000, 256, note);
  EXPECT_GT(toneLevel(out.left, step), 0.02);
  EXPECT_LT(toneLevel(out.left, hzOf(70)), toneLevel(out.left, step) * 0.05);

  // A saved session opened again plays the tuning with MPE on, and its UI shows both.
  const std::string saved = dsp_.saveState();
  Lv2Instance reopened(world_, kRate);
  ASSERT_TRUE(reopened.restoreState(saved));
  Wired again(world_, reopened);
  again.settle();
  EXPECT_TRUE(again.ui.mpeOn());
  EXPECT_EQ(again.ui.currentTuningName(), "Nineteen");
  reopened.render(static_cast<int64_t>(kRate), 256);
  out = reopened.render(48000, 256, note);
  EXPECT_GT(toneLevel(out.left, step), 0.02);

  // A factory preset is a sound: the instance's settings stay.
  ASSERT_TRUE(reopened.loadPreset("https://brellic.example/plugins/tindral/presets/init"));
  again.settle();
  EXPECT_TRUE(again.ui.mpeOn());
  EXPECT_EQ(again.ui.currentTuningName(), "Nineteen");

  // The standard tuning again, from the list's first entry.
  ASSERT_TRUE(again.ui.chooseTuning(0, message));
  again.settle();
  EXPECT_EQ(again.ui.currentTuningName(), "12-TET (standard)");
}

}  // namespace
}  // namespace Tindral::test
