// The program's recording, SAVE NOTE and FOLDER hooks on a real App and controller: what is
// played through the audio loop lands in the samples folder, the messages, a recording
// still running at shutdown, the last note, and the folder handed to the opener.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "app/app.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/support/scripted_audio_output.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;
using platform::SampleFormat;
using test::ScriptedAudioOutput;
using test::ScriptedAudioStream;

class AppRecording : public test::ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    if (HasFatalFailure()) return;
    app.controller = controller_.get();
    app.samplesFolder = (root_ / "samples").string();
    app.dataFolder = (root_ / "data").string();
    for (int32_t id = 0; id < kParamCount; ++id) app.setParameter(id, toPlain(paramSpec(id), value(id)));
  }
  void TearDown() override {
    app.controller = nullptr;
    ControllerTest::TearDown();
  }
  // Plays blocks of 256 frames at 44.1 kHz; the hook runs before each block.
  void play(int blocks, const std::function<void(int)>& beforeBlock) {
    output.addDevice({{44100, 2, SampleFormat::kFloat32}, 256});
    output.setWakeHook([&](ScriptedAudioStream& s) {
      if (s.blocks >= blocks) output.requestStop();
      beforeBlock(s.blocks);
    });
    output.playOpening(app);
  }
  std::vector<fs::path> samples() const {
    std::vector<fs::path> files;
    if (fs::exists(app.samplesFolder))
      for (const auto& entry : fs::directory_iterator(app.samplesFolder)) files.push_back(entry.path());
    return files;
  }

  ScriptedAudioOutput output;
  App app{output};
};

TEST_F(AppRecording, RecThenStopWritesWhatWasPlayedAtTheDevicesRate) {
  play(200, [&](int block) {
    if (block == 0) app.toggleRecording();
    if (block == 20) app.noteOn(57, 0.9f);
    if (block == 100) app.noteOff(57);
  });
  EXPECT_TRUE(app.isRecording());
  EXPECT_EQ(app.messageText(), "Recording... play something, then press STOP.");
  EXPECT_NEAR(app.recordingSeconds(), 200 * 256 / 44100.0, 0.02);
  app.toggleRecording();
  EXPECT_FALSE(app.isRecording());
  const auto files = samples();
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_TRUE(name.starts_with("Tindral Init 20")) << name;
  EXPECT_EQ(app.messageText(), "Saved " + name);
  const std::string bytes = test::readFile(files[0]);
  ASSERT_GT(bytes.size(), 44u + 80 * 256 * 6);  // the note from its first sound on
  EXPECT_EQ(static_cast<uint8_t>(bytes[24]) | static_cast<uint8_t>(bytes[25]) << 8, 44100);
}

// STOP while the note sounds: the take ends in a fade to zero, not at full level, and its
// file in progress is gone.
TEST_F(AppRecording, StopWhileANoteSoundsEndsTheTakeInAFade) {
  play(100, [&](int block) {
    if (block == 0) app.toggleRecording();
    if (block == 10) app.noteOn(57, 1.0f);
  });
  app.toggleRecording();
  const auto files = samples();
  ASSERT_EQ(files.size(), 1u);
  const std::string bytes = test::readFile(files[0]);
  ASSERT_GT(bytes.size(), 44u + 441 * 6);
  auto sample = [&](size_t fromEnd) {  // left samples, counted from the last frame
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - 6 * (fromEnd + 1));
    uint32_t bits = at[0] | at[1] << 8 | at[2] << 16;
    if (bits & 0x800000u) bits |= 0xFF000000u;
    return static_cast<float>(static_cast<int32_t>(bits)) / 8388607.0f;
  };
  EXPECT_GT(std::fabs(sample(441)) + std::fabs(sample(442)) + std::fabs(sample(443)), 0.01f) << "sounding";
  EXPECT_LT(std::fabs(sample(0)), 1e-4f);
  for (size_t i = 0; i < 441; ++i) ASSERT_LT(std::fabs(sample(i) - sample(i + 1)), 0.1f) << i;
  EXPECT_TRUE(fs::is_empty(root_ / "data" / "takes"));
}

TEST_F(AppRecording, NothingPlayedSavesNothing) {
  play(50, [&](int block) {
    if (block == 0) app.toggleRecording();
  });
  app.toggleRecording();
  EXPECT_EQ(app.messageText(), "Nothing was played, so nothing was saved.");
  EXPECT_TRUE(samples().empty());
}

// Closing the program while recording keeps the performance: the shutdown saves it as
// STOP would (it used to be dropped without a word).
TEST_F(AppRecording, ARecordingRunningAtShutdownIsSaved) {
  play(100, [&](int block) {
    if (block == 0) app.toggleRecording();
    if (block == 10) app.noteOn(60, 0.9f);
  });
  app.saveRunningRecording();
  EXPECT_FALSE(app.isRecording());
  ASSERT_EQ(samples().size(), 1u);
  EXPECT_EQ(app.messageText(), "Saved " + samples()[0].filename().string());
  app.saveRunningRecording();  // nothing running: nothing more
  EXPECT_EQ(samples().size(), 1u);
}

TEST_F(AppRecording, SaveNoteRendersTheLastNoteAndNamesItAfterTheSound) {
  app.saveNote();  // before any note: C3
  EXPECT_EQ(app.messageText(), "Saved Tindral Init C3.wav");
  controller_->presets().setCurrent(controller_->currentPreset(), "Glass/Pad");
  app.noteOn(57, 0.5f);
  app.noteOff(57);
  app.saveNote();
  EXPECT_EQ(app.messageText(), "Saved Tindral Glass-Pad A2.wav");
  app.saveNote();
  EXPECT_EQ(app.messageText(), "Saved Tindral Glass-Pad A2 (2).wav");
  EXPECT_EQ(samples().size(), 3u);

  app.samplesFolder.clear();  // no documents folder anywhere
  app.saveNote();
  EXPECT_EQ(app.messageText(), "Couldn't save the note.");
}

// A samples folder that cannot be made (its parent is a file) fails the save with why.
TEST_F(AppRecording, AFolderThatCannotBeMadeIsNamedInTheMessage) {
  test::writeFile(root_ / "taken", "a file, not a folder");
  app.samplesFolder = (root_ / "taken" / "samples").string();
  const std::string why = "cannot create the folder " + app.samplesFolder + " (Not a directory)";
  app.saveNote();
  EXPECT_EQ(app.messageText(), "Couldn't save the note: " + why);

  play(100, [&](int block) {
    if (block == 0) app.toggleRecording();
    if (block == 10) app.noteOn(60, 0.9f);
  });
  // The take is not lost: it goes to the fallback folder, and the message says where and why.
  app.toggleRecording();
  const std::string message = app.messageText();
  EXPECT_TRUE(message.starts_with("Saved Tindral ")) << message;
  EXPECT_NE(message.find(" in " + app.dataFolder +
                         "/Samples, as the samples folder can't be written (Not a directory)"),
            std::string::npos)
      << message;
}

TEST_F(AppRecording, FolderHandsTheSamplesFolderToTheOpener) {
  // A stand-in opener on PATH that writes down what it was asked to open.
  const fs::path bin = root_ / "bin", said = root_ / "opened.txt";
  test::writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + said.string() + ".part'\nmv '" +
                                        said.string() + ".part' '" + said.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const test::SavedEnv path("PATH");
  ::setenv("PATH", (bin.string() + ":" + ::getenv("PATH")).c_str(), 1);
  app.openFolder();
  for (int i = 0; i < 500 && !fs::exists(said); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test::readFile(said), app.samplesFolder);
  EXPECT_TRUE(fs::is_directory(app.samplesFolder));  // made for the file manager to show
}

}  // namespace
}  // namespace Tindral
