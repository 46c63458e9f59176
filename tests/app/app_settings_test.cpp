// TindralApp's playing settings: MPE and the tuning come back from the settings file into
// the controller and the App at the next start, and go into it when changed, beside the
// other owners' keys.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/app_playing_settings.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/support/scripted_audio_output.h"

namespace Tindral::test {
namespace {

using AppSettingsFile = TempHomeTest;

TEST_F(AppSettingsFile, MpeAndTheTuningComeBackAndAreKept) {
  const fs::path file = config_ / "Tindral" / "settings.txt";
  writeFile(file, "zoom=125\nmpe=on\nmpe-bend-range=24\ntuning=Pelog\n");
  writeFile(home_ / "Documents" / "Tindral Tunings" / "Pelog.scl", "Pelog\n2\n120.0\n2/1\n");
  ScriptedAudioOutput output;
  App app(output);
  auto controller = Steinberg::owned(new Controller());
  ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
  AppPlayingSettings playing(app, file);
  controller->setSettingsSink(&playing);
  EXPECT_EQ(playing.restore(*controller), "");
  EXPECT_TRUE(app.mpe());
  EXPECT_EQ(app.perNoteBendRange(), 24.0);
  EXPECT_EQ(controller->currentTuningName(), "Pelog");
  EXPECT_EQ(readFile(file), "zoom=125\nmpe=on\nmpe-bend-range=24\ntuning=Pelog\n");  // not rewritten

  // The editor's zoom, changed meanwhile, stays when MPE and the tuning are kept.
  writeFile(file, "zoom=150\nmpe=on\nmpe-bend-range=24\ntuning=Pelog\n");
  controller->setMpeOn(false);
  std::string message;
  ASSERT_TRUE(controller->chooseTuning(0, message));
  EXPECT_FALSE(app.mpe());
  EXPECT_EQ(readFile(file), "zoom=150\nmpe=off\nmpe-bend-range=24\ntuning=\n");

  // A tuning that is gone is named on the message line; the standard tuning stays.
  writeFile(file, "tuning=Gone\n");
  AppPlayingSettings again(app, file);
  EXPECT_NE(again.restore(*controller).find("tuning \"Gone\" not found"), std::string::npos);
  EXPECT_EQ(controller->currentTuningName(), "12-TET (standard)");
  controller->setSettingsSink(nullptr);
  controller->terminate();
}

}  // namespace
}  // namespace Tindral::test
