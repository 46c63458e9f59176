// The program's recording, SAVE NOTE and FOLDER hooks on a real App and controller: what is
// played through the audio loop lands in the samples folder, the messages, a recording
// still running at shutdown, the last note, and the folder handed to the opener.
#include <gtest/gtest.h>

#include <chrono>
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
  app.toggleRecording();
  EXPECT_EQ(app.messageText(), "Couldn't save the recording: " + why);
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
