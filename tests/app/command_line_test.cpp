// TindralApp's command line and the sound's choice: what each option sets, what is
// refused with which line, and the choice read from and kept in the settings.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace Tindral {
namespace {

// One row: the arguments without the program's name, and the exact line expected. arguments must
// not be empty, as its first entry labels a failure.
struct Refused {
  std::vector<std::string> arguments;
  const char* error;
};

TEST(CommandLine, RefusesWhatItCannotUseWithOneLine) {
  // The rows cover an unknown word, a missing or empty value, numbers out of range and trailing
  // letters: "256x" is refused even though 256 alone would do.
  const Refused cases[] = {
      {{"--audio", "pulse"}, "--audio takes auto, jack or alsa"},
      {{"--audio"}, "--audio takes auto, jack or alsa"},
      {{"--device="}, "--device needs an ALSA device name"},
      {{"--buffer", "8"}, "--buffer takes 16 to 65536 frames"},
      {{"--buffer", "256x"}, "--buffer takes 16 to 65536 frames"},
      {{"--rate", "-48000"}, "--rate takes 8000 to 768000 Hz"},
      {{"--instance"}, "--instance needs a name"},
      {{"--connect"}, "unknown option \"--connect\""},
      {{"hw:1"}, "unexpected argument \"hw:1\""},
  };
  for (const Refused& c : cases) {
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.action, CommandLine::Action::kRefuse) << c.arguments[0];
    EXPECT_EQ(line.error, c.error) << c.arguments[0];
  }
}

TEST(CommandLine, TheSoundsOptionsOverTheKeptChoice) {
  AudioChoice kept;
  kept.backEnd = "jack";
  kept.bufferFrames = 128;
  // An option that has nothing to do with sound leaves every kept value as it was.
  const CommandLine none = parseCommandLine({"--instance=x"});
  EXPECT_EQ(none.action, CommandLine::Action::kRun);
  EXPECT_EQ(none.audioChoice(kept).backEnd, "jack");
  EXPECT_EQ(none.audioChoice(kept).bufferFrames, 128u);

  // Mixes "--name value" with "--name=value", as both spellings must be read alike.
  const CommandLine card = parseCommandLine({"--device", "hw:1", "--buffer=64", "--rate", "96000"});
  const AudioChoice onCard = card.audioChoice(kept);
  EXPECT_EQ(onCard.backEnd, "alsa") << "a device is ALSA's";
  EXPECT_EQ(onCard.device, "hw:1");
  EXPECT_EQ(onCard.bufferFrames, 64u);
  EXPECT_EQ(onCard.sampleRate, 96000u);

  // Starts from a default choice instead of kept, so "jack" can only come from the option.
  const AudioChoice unpatched = parseCommandLine({"--audio=jack", "--no-connect"}).audioChoice({});
  EXPECT_EQ(unpatched.backEnd, "jack");
  EXPECT_FALSE(unpatched.connect);
  // An explicit --audio wins over the ALSA that --device alone would imply.
  EXPECT_EQ(parseCommandLine({"--audio", "auto", "--device", "hw:0"}).audioChoice(kept).backEnd, "auto");
}

TEST(AudioChoiceSettings, AreReadBackAsKeptAndUnusableValuesKeepTheDefault) {
  AudioChoice choice;
  choice.backEnd = "alsa";
  choice.device = "hw:2";
  choice.bufferFrames = 256;
  choice.sampleRate = 44100;
  // Starts with another owner's key, to show that storing the choice leaves it in place.
  platform::SettingsFile settings = platform::SettingsFile::parse("editor.zoom=2\n");
  storeAudioChoice(choice, settings);
  const AudioChoice back = audioChoiceFrom(settings);
  EXPECT_EQ(back.backEnd, "alsa");
  EXPECT_EQ(back.device, "hw:2");
  EXPECT_EQ(back.bufferFrames, 256u);
  EXPECT_EQ(back.sampleRate, 44100u);
  EXPECT_EQ(settings.get("editor.zoom"), "2");

  const AudioChoice odd = audioChoiceFrom(platform::SettingsFile::parse(
      "audio.backend=pulse\naudio.device=\naudio.buffer=lots\naudio.rate=99999999\n"));
  // Compared with a default object and not with literals, so the test follows a change of the
  // defaults.
  const AudioChoice defaults;
  EXPECT_EQ(odd.backEnd, defaults.backEnd);
  EXPECT_EQ(odd.device, defaults.device);
  EXPECT_EQ(odd.bufferFrames, 0u);
  // A number out of range is dropped, not clamped: 99999999 reads back as 0 and not as the highest
  // rate allowed.
  EXPECT_EQ(odd.sampleRate, 0u);
}

}  // namespace
}  // namespace Tindral
