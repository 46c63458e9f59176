// The start-up order in process: by the first paint the App is installed as the hooks,
// the mirror holds every controller value, MIDI has set the status, and the audio
// thread plays; after the program ends the hooks are gone.
#include "app/app.h"
#include "app/program.h"
#include "app/status_text.h"
#include "plugin/controller.h"
#include "tests/support/scripted_audio_output.h"
#include "tests/ui_x11/x_server.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Tindral {
namespace {

TEST(ProgramStartup, ByTheFirstPaintTheEngineKnowsEveryValueAndPlays) {
  if (!ui::test::XServer::ensure()) GTEST_SKIP() << ui::test::XServer::whyUnavailable();
  char pattern[] = "/tmp/tindral-startup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);

  test::ScriptedAudioOutput audio;
  audio.addDevice({{44100, 2, platform::SampleFormat::kFloat32}, 441});
  std::atomic<int> blocks{0};
  audio.setWakeHook([&](test::ScriptedAudioStream& s) {
    blocks = s.blocks;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  test::TestMidiInputs midi({{"Test Keys", false}, {"Pads", true}});

  // What a fresh controller holds, as plain values.
  auto* reference = new Controller;
  reference->initialize(nullptr);
  std::vector<double> expected;
  for (int32_t id = 0; id < kParamCount; ++id)
    expected.push_back(toPlain(paramSpec(id), reference->getParamNormalized(static_cast<uint32_t>(id))));
  reference->terminate();
  reference->release();

  ProgramOptions options;
  options.audioOutput = &audio;
  options.midiInputs = &midi;
  options.instanceFolder = pattern;
  options.quitAfterFirstPaint = true;
  bool checked = false;
  options.onFirstPaint = [&] {
    auto* app = dynamic_cast<App*>(standaloneHooks());
    ASSERT_NE(app, nullptr);
    for (int32_t id = 0; id < kParamCount; ++id) EXPECT_EQ(app->parameterValue(id), expected[id]) << id;
    EXPECT_EQ(app->midiText(), "MIDI: Test Keys");
    EXPECT_EQ(app->openMidiInputCount(), 1u);
    EXPECT_TRUE(midi.send(0, platform::midiWord(0x90, 64, 100)));
    EXPECT_TRUE(app->isNoteDown(64));
    for (int i = 0; i < 200 && blocks.load() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(app->statusText(), soundStatusText("MIDI: Test Keys", 44100));
    EXPECT_EQ(app->sampleRate(), 44100);
    checked = true;
  };
  EXPECT_EQ(runProgram(options), 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(standaloneHooks(), nullptr);
  EXPECT_EQ(midi.openPorts(), 0) << "MIDI closed at shutdown";
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace Tindral
