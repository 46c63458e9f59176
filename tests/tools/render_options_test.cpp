// tindral-render's argument reading: the defaults, the value forms, and every kind of bad argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/params.h"
#include "tools/render/render_options.h"

namespace Tindral {
namespace {

// Checks how an argument list becomes a RenderOptions, with no sound rendered and no output
// written. Accepted lists go through parsed, which adds an output path at the end, since a render
// without one is refused, and falls back to default options after a failed parse so that the
// calling test can go on comparing. Listings, help and bad lists go to parseArguments directly,
// because there the missing output is part of what is tested. A ParseResult holds either options
// or an error text, and the bad cases check that the text names the culprit and stays on one line.
RenderOptions parsed(std::vector<std::string> args) {
  args.push_back("-o");
  args.push_back("out.wav");
  ParseResult result = parseArguments(args);
  EXPECT_TRUE(result.options.has_value()) << result.error;
  return result.options.value_or(RenderOptions{});
}

TEST(RenderOptions, DefaultsAreOneNoteAtSaveNoteSettings) {
  const RenderOptions options = parsed({});
  EXPECT_EQ(options.sampleRate, 48000);
  EXPECT_EQ(options.blockSize, 512);
  ASSERT_EQ(options.notes.size(), 1u);
  EXPECT_EQ(options.notes[0].note, 60);
  // Compared exactly, so the default must be the float nearest 0.85, not a value reached by
  // rounding arithmetic.
  EXPECT_EQ(options.notes[0].velocity, 0.85f);
  EXPECT_EQ(options.holdSeconds, 2.0);
  EXPECT_EQ(options.tailSeconds, 8.0);
  EXPECT_EQ(options.outputPath, "out.wav");
  EXPECT_TRUE(options.settings.empty());
  EXPECT_TRUE(options.preset.empty());
  EXPECT_TRUE(options.midiPath.empty());
  EXPECT_FALSE(options.append);
}

TEST(RenderOptions, ReadsEveryValueForm) {
  // Repeated options add up in the order given: two --note make two notes and five --set make five
  // settings, which is why the checks below go by index. --append takes no value, so the --set
  // after it must still be read as an option.
  const RenderOptions options = parsed({"--rate",
                                        "44100",
                                        "--block",
                                        "64",
                                        "--note",
                                        "64:0.5",
                                        "--note",
                                        "67",
                                        "--hold",
                                        "0.5",
                                        "--tail",
                                        "1.5",
                                        "--preset",
                                        "Heat Reese",
                                        "--midi",
                                        "song.mid",
                                        "--append",
                                        "--set",
                                        "Osc A Unison=8",
                                        "--set",
                                        "8=0.4",
                                        "--set",
                                        "Filter Type=Band Pass",
                                        "--set",
                                        "Amp Release=250 ms",
                                        "--set",
                                        "FM (B bends A)=0.25"});
  EXPECT_EQ(options.sampleRate, 44100);
  EXPECT_EQ(options.blockSize, 64);
  ASSERT_EQ(options.notes.size(), 2u);
  // "64:0.5" splits at the colon into key and velocity; the bare "67" below keeps the default
  // velocity of 0.85.
  EXPECT_EQ(options.notes[0].note, 64);
  EXPECT_EQ(options.notes[0].velocity, 0.5f);
  EXPECT_EQ(options.notes[1].note, 67);
  EXPECT_EQ(options.notes[1].velocity, 0.85f);
  EXPECT_EQ(options.holdSeconds, 0.5);
  EXPECT_EQ(options.tailSeconds, 1.5);
  EXPECT_EQ(options.preset, "Heat Reese");
  EXPECT_EQ(options.midiPath, "song.mid");
  EXPECT_TRUE(options.append);
  // Stops the test on a wrong count, since the indexing below would otherwise read past the end.
  ASSERT_EQ(options.settings.size(), 5u);
  EXPECT_EQ(options.settings[0].id, ParamId::OscAUnison);
  EXPECT_EQ(options.settings[0].plain, 8.0);
  // The left side of --set may be a number instead of a name: "8=0.4" reaches the same parameter
  // as its name would.
  EXPECT_EQ(options.settings[1].id, ParamId::OscADetune);
  EXPECT_EQ(options.settings[1].plain, 0.4);
  EXPECT_EQ(options.settings[2].id, ParamId::FilterType);
  // A choice is stored as its position counted from 0: Low Pass 12, Low Pass 24, Band Pass, so
  // Band Pass gives 2.
  EXPECT_EQ(options.settings[2].plain, 2.0);
  EXPECT_EQ(options.settings[3].id, ParamId::AmpRelease);
  // Times are held in seconds, so 250 ms becomes 0.25; the tolerance leaves room for rounding in
  // the conversion.
  EXPECT_NEAR(options.settings[3].plain, 0.25, 1e-9);
  EXPECT_EQ(options.settings[4].id, ParamId::Fm);
  EXPECT_EQ(options.settings[4].plain, 0.25);
}

TEST(RenderOptions, TextValuesWithinTheRangeAreTaken) {
  // parsed adds its own -o after this one, so the list also shows that a second output path is no
  // error.
  const RenderOptions options =
      parsed({"-o", "x.wav", "--set", "Osc A Octave=+2", "--set", "Heat Low Level=150%", "--set",
              "Filter Cutoff=2.5 kHz", "--set", "Glide=Off"});
  ASSERT_EQ(options.settings.size(), 4u);
  EXPECT_EQ(options.settings[0].plain, 2.0);
  // Percentages are divided by 100, so 150% is 1.5, the top of this parameter's range and still
  // taken.
  EXPECT_EQ(options.settings[1].plain, 1.5);
  EXPECT_EQ(options.settings[2].plain, 2500.0);
  // Off is the low end of the Glide range, 0.0005 s, and not zero.
  EXPECT_EQ(options.settings[3].plain, 0.0005);
}

TEST(RenderOptions, ListingsAndHelpNeedNoOutput) {
  for (const char* flag : {"--list-params", "--list-presets", "--help", "-h"}) {
    SCOPED_TRACE(flag);
    // Called without parsed, which would add the very -o that these flags must do without.
    ParseResult result = parseArguments({flag});
    ASSERT_TRUE(result.options.has_value()) << result.error;
  }
  // The loop above has already asserted that both lists parse, so the options can be read here
  // without another check.
  EXPECT_TRUE(parseArguments({"--list-params"}).options->listParams);
  EXPECT_TRUE(parseArguments({"--list-presets"}).options->listPresets);
}

TEST(RenderOptions, BadArgumentsNameTheArgument) {
  struct Case {
    std::vector<std::string> args;
    // A piece of the error text, not the whole of it, so the wording around it may change.
    const char* mentioned;
  };
  // Most lists also lack -o, yet the message must name the bad argument and not the missing
  // output. Limits are tried one step outside, such as 7999 and 384001 for the rate. The last list
  // does give an output: 384000 frames a second for 600 s would be 230.4 million frames, and the
  // error must point to --hold.
  const Case cases[] = {
      {{}, "-o"},
      {{"--bogus"}, "--bogus"},
      {{"stray.wav"}, "stray.wav"},
      {{"--rate"}, "--rate"},
      {{"--rate", "7999"}, "7999"},
      {{"--rate", "384001"}, "384001"},
      {{"--rate", "44.1k"}, "44.1k"},
      {{"--block", "0"}, "--block"},
      {{"--block", "8193"}, "8193"},
      {{"--hold", "-1"}, "--hold"},
      {{"--hold", "nan"}, "nan"},
      {{"--tail", "1e9"}, "--tail"},
      {{"--note", "128"}, "128"},
      {{"--note", "-1"}, "--note"},
      {{"--note", "60:1.5"}, "60:1.5"},
      {{"--note", "60:"}, "60:"},
      {{"--note", "60:0"}, "60:0"},
      {{"--note", "C3"}, "C3"},
      {{"--tuning"}, "--tuning"},
      {{"--kbm", "keys.kbm", "-o", "out.wav"}, "needs a scale"},
      {{"--set", "Volume"}, "Volume"},
      {{"--set", "Nope=1"}, "Nope"},
      {{"--set", "69=0"}, "69"},
      {{"--set", "osc a unison=2"}, "osc a unison"},
      {{"--set", "Osc A Unison=9"}, "1..8"},
      {{"--set", "Osc A Unison=2.5"}, "Osc A Unison"},
      {{"--set", "Volume=loud"}, "Volume"},
      {{"--set", "Filter Type=low pass 24"}, "Filter Type"},
      // Values given as text are held to the range as plain numbers are, never clamped.
      {{"--set", "Osc A Octave=+100"}, "-3..3"},
      {{"--set", "Filter Cutoff=inf"}, "20..20000"},
      {{"--set", "Filter Cutoff=99 kHz"}, "20..20000"},
      {{"--set", "Heat Low Level=400%"}, "0..1.5"},
      {{"--set", "Osc A Unison=0x10"}, "1..8"},
      {{"--set", "Osc A Octave=+1.5"}, "whole number"},
      // The whole text must be a value: nothing may be left after the number.
      {{"--set", "Filter Cutoff=2,5k"}, "\"Filter Cutoff\": expected a number 20..20000, optionally with Hz"},
      {{"--set", "Volume=-6,5"}, "\"Volume\""},
      {{"--set", "Osc A Level=50 junk"}, "or a percentage 0%..100%"},
      {{"--set", "Amp Attack=3 msec"}, "optionally with s or ms"},
      {{"--set", "Filter Type=Band"}, "one of \"Low Pass 12\""},
      // Control characters are shown escaped, so the message stays one line.
      {{"--set", "Volume=-6\n5"}, "--set \"Volume=-6\\n5\": bad value for \"Volume\""},
      {{"--set", "Nope\n=1"}, "unknown parameter \"Nope\\n\""},
      {{"--bogus\n"}, "\"--bogus\\n\": unknown option"},
      {{"--preset", ""}, "--preset"},
      {{"-o", ""}, "-o"},
      {{"--rate", "384000", "--hold", "600", "-o", "x.wav"}, "--hold"},
  };
  for (const Case& c : cases) {
    std::string joined;
    // Brackets make empty arguments visible in the trace: --preset with an empty value shows as
    // [--preset][].
    for (const std::string& arg : c.args) joined += "[" + arg + "]";
    SCOPED_TRACE(joined);
    ParseResult result = parseArguments(c.args);
    EXPECT_FALSE(result.options.has_value());
    EXPECT_NE(result.error.find(c.mentioned), std::string::npos) << result.error;
    // The message is printed as a single line, so a line break inside an argument must never reach
    // it raw.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace Tindral
