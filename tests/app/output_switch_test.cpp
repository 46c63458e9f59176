// Switching the sound output while the program runs: a note held on the old output does
// not sound on in the new one and the status line follows; a choice made in the menu is
// kept in the settings file beside the other keys, and the menu lists the device chosen.
#include "app/output_switch.h"
#include "app/app.h"
#include "platform/settings_lines.h"
#include "tests/platform/alsa_test_config.h"
#include "tests/support/scripted_audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Tindral {
namespace {

using test::ScriptedAudioOutput;
using test::ScriptedAudioStream;

bool waitFor(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A scripted output that plays at its own pace and tells the loudest sample of its latest
// block.
struct PacedOutput {
  PacedOutput() {
    output->addDevice({{48000, 2, platform::SampleFormat::kFloat32}, 256});
    output->setWakeHook([this](ScriptedAudioStream& s) {
      float loudest = 0;
      for (uint32_t i = 0; i < s.lastFrames; ++i)
        loudest = std::max(loudest, std::abs(float(s.sample(i, 0))));
      peak.store(loudest);
      blocks.store(s.blocks);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  }
  std::unique_ptr<ScriptedAudioOutput> output = std::make_unique<ScriptedAudioOutput>();
  std::atomic<float> peak{0};
  std::atomic<int> blocks{0};
};

TEST(OutputSwitching, ANoteHeldOnTheOldOutputIsReleasedAndTheStatusFollows) {
  PacedOutput first;
  App app(*first.output);
  test::TestMidiInputs none({});
  app.openMidiInputs(none);
  ASSERT_TRUE(app.startAudio());
  app.setParameter(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
  app.noteOn(57, 1.0f);
  ASSERT_TRUE(waitFor([&] { return first.peak.load() > 0.01f; })) << "the held note sounds";

  auto second = std::make_unique<PacedOutput>();
  PacedOutput& next = *second;
  ASSERT_TRUE(app.switchAudioOutput(std::move(second->output)));
  const int firstBlocks = first.blocks.load();
  EXPECT_FALSE(app.isNoteDown(57));
  // The new output plays, and the note that was held is gone at once (never released by
  // a key-up the old output would have heard).
  ASSERT_TRUE(waitFor([&] { return next.blocks.load() > 20; }));
  EXPECT_EQ(next.peak.load(), 0.0f);
  EXPECT_EQ(first.blocks.load(), firstBlocks) << "the old output stopped";
  EXPECT_TRUE(app.hasSoundDevice());
  EXPECT_NE(app.statusText().find("48.0 kHz"), std::string::npos) << app.statusText();
  // And it plays what comes next.
  app.noteOn(60, 1.0f);
  EXPECT_TRUE(waitFor([&] { return next.peak.load() > 0.01f; }));
  app.noteOff(60);
  app.stopAudio();
}

TEST(OutputSwitching, AChoiceIsKeptBesideTheOtherSettingsAndListed) {
  char pattern[] = "/tmp/tindral-output-switch-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path file = dir / "settings.txt";
  std::ofstream(file) << "editor.zoom=125\naudio.buffer=512\n";
  // ALSA announces no device of this name: chosen, it is listed all the same.
  test::AlsaTestConfig alsa("{ type null }");
  AudioChoice started;
  started.bufferFrames = 512;
  started.connect = false;
  OutputSwitch outputs(started, file);
  EXPECT_EQ(outputs.chosen(), "") << "the automatic choice names no output";

  std::string note;
  EXPECT_NE(outputs.outputFor("tindral_nowhere", note), nullptr);
  EXPECT_EQ(note, "");
  EXPECT_EQ(outputs.chosen(), "tindral_nowhere");
  EXPECT_EQ(outputs.choice().bufferFrames, 512u) << "the buffer asked for stays";
  EXPECT_FALSE(outputs.choice().connect);
  const std::vector<std::string> names = outputs.choices();
  ASSERT_FALSE(names.empty());
  const size_t alsaFirst = names[0] == OutputSwitch::kJackName ? 1 : 0;
  EXPECT_EQ(names.at(alsaFirst), "default");
  EXPECT_EQ(std::count(names.begin(), names.end(), "tindral_nowhere"), 1);

  const platform::SettingsFile kept = platform::SettingsFile::read(file);
  EXPECT_EQ(kept.get("editor.zoom").value_or(""), "125");
  EXPECT_EQ(kept.get("audio.backend").value_or(""), "alsa");
  EXPECT_EQ(kept.get("audio.device").value_or(""), "tindral_nowhere");
  EXPECT_EQ(kept.get("audio.buffer").value_or(""), "512");

  // JACK chosen by name keeps the ALSA device for a later switch back.
  EXPECT_NE(outputs.outputFor(OutputSwitch::kJackName, note), nullptr);
  EXPECT_EQ(outputs.chosen(), OutputSwitch::kJackName);
  EXPECT_EQ(platform::SettingsFile::read(file).get("audio.backend").value_or(""), "jack");
  EXPECT_EQ(platform::SettingsFile::read(file).get("audio.device").value_or(""), "tindral_nowhere");

  // A settings file that is refused (too large) is not written over, and the note says so.
  std::ofstream(file) << std::string(platform::SettingsFile::kLimit + 1, '#');
  EXPECT_NE(outputs.outputFor("default", note), nullptr);
  EXPECT_NE(note.find("not kept"), std::string::npos) << note;
  EXPECT_EQ(std::filesystem::file_size(file), platform::SettingsFile::kLimit + 1);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace Tindral
