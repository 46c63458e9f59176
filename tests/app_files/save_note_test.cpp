// SAVE NOTE: the same bits as tindral-render for the same sound and note, the performance
// controls forced to rest, the 8 s cut, a silent sound, numbered files and the messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/save_note.h"
#include "model/factory_presets.h"
#include "tests/app_files/file_size_limit.h"
#include "tests/plugin/controller_test_support.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;

PlainValues factoryPlain(const std::string& name) {
  for (const FactoryPreset& preset : factoryPresets()) {
    if (name != preset.name) continue;
    const auto normalized = factoryPresetValues(preset);
    PlainValues plain{};
    for (const ParamSpec& spec : kParamSpecs) plain[spec.id] = toPlain(spec, normalized[spec.id]);
    return plain;
  }
  ADD_FAILURE() << "no factory preset " << name;
  return defaultPlainValues();
}

class SaveNote : public test::TempHomeTest {
 protected:
  fs::path folder() const { return root_ / "samples"; }
  void SetUp() override {
    TempHomeTest::SetUp();
    fs::create_directories(folder());
  }
};

// The renderer is run as the user runs it; the program's performance controls are held
// (pedal down, wheel up, bend up) and make no difference.
TEST_F(SaveNote, SameBitsAsTheRendererWhateverThePerformanceControls) {
  const char* buildDir = std::getenv("TINDRAL_BUILD_DIR");
  if (!buildDir) GTEST_SKIP() << "TINDRAL_BUILD_DIR is not set (run through ctest)";
  for (const auto& [preset, note, noteText] :
       {std::tuple{"Zel Dreams", 57, "A2"}, std::tuple{"Heat Reese", 36, "C1"}}) {
    PlainValues plain = factoryPlain(preset);
    plain[ParamId::SustainPedal] = 1;
    plain[ParamId::ModWheel] = 1;
    plain[ParamId::PitchBend] = 0.5;
    EXPECT_EQ(saveNote(plain, note, preset, folder()),
              std::string("Saved Tindral ") + preset + " " + noteText + ".wav");

    const fs::path rendered = root_ / "rendered.wav";
    const std::string command = std::string("'") + buildDir + "/tindral-render' --preset '" + preset +
                                "' --note " + std::to_string(note) + " -o '" + rendered.string() +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string saved =
        test::readFile(folder() / (std::string("Tindral ") + preset + " " + noteText + ".wav"));
    EXPECT_GT(saved.size(), 44u + 96000 * 6);
    EXPECT_TRUE(saved == test::readFile(rendered)) << preset;
  }
}

// Cut at the 8 s cap, the ring-out fades over its last 50 ms rather than stopping at full
// level (-36 dBFS for this reverb-free release).
TEST_F(SaveNote, ALongReleaseIsCutEightSecondsAfterTheNoteOffAndFadesItsLast50Ms) {
  PlainValues plain = defaultPlainValues();
  plain[ParamId::AmpRelease] = 15;
  const std::vector<float> frames = renderSavedNote(plain, 60);
  ASSERT_EQ(frames.size(), static_cast<size_t>(96000 + 40 * 9600) * 2);
  auto peak = [&](size_t from, size_t to) {
    float p = 0;
    for (size_t i = from * 2; i < to * 2; ++i) p = std::max(p, std::fabs(frames[i]));
    return p;
  };
  const size_t count = frames.size() / 2;
  EXPECT_GT(peak(count - 2400 - 480, count - 2400), 0.005f) << "sounding before the fade";
  EXPECT_LT(peak(count - 240, count), peak(count - 2400 - 480, count - 2400) * 0.11f);
  EXPECT_EQ(peak(count - 1, count), 0.0f);
}

TEST_F(SaveNote, ASilentSoundStillSavesFiftyMillisecondsAndTheSecondFileIsNumbered) {
  PlainValues plain = defaultPlainValues();
  plain[ParamId::OscAOn] = 0;
  plain[ParamId::OscBOn] = 0;
  plain[ParamId::SubLevel] = 0;
  plain[ParamId::NoiseLevel] = 0;
  EXPECT_EQ(saveNote(plain, 60, "Init", folder()), "Saved Tindral Init C3.wav");
  EXPECT_EQ(fs::file_size(folder() / "Tindral Init C3.wav"), 44u + 2400 * 6);
  EXPECT_EQ(saveNote(plain, 60, "Init", folder()), "Saved Tindral Init C3 (2).wav");
  EXPECT_EQ(saveNote(plain, 127, "A/B", folder()), "Saved Tindral A-B G8.wav");
}

TEST_F(SaveNote, AFailedWriteSaysSo) {
  std::string message;
  {
    const test::FileSizeLimit limit(1000);
    message = saveNote(defaultPlainValues(), 60, "Init", folder());
  }
  EXPECT_EQ(message, "Couldn't save the note.");
  EXPECT_TRUE(fs::is_empty(folder()));
}

}  // namespace
}  // namespace Tindral
