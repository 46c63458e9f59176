// Preset text: the written form and the reading rules for damaged or old files.
#include "model/preset_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

#include "model/factory_presets.h"

namespace Tindral {
namespace {

using Values = std::array<double, kParamCount>;

// getline drops the '\n' and yields no extra entry for a final one, so a text that ends in a line
// feed counts just its real lines. A '\r' would stay at the end of its entry and make a comparison
// fail.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The 71 lines are the header, the name and 69 values: ids 0 to 71 make 72 rows, less the three
// performance controls.
TEST(PresetWrite, LayoutOfAWrittenFile) {
  Values values = defaultNormalizedValues();
  values[ParamId::OscALevel] = 0.8;
  values[ParamId::OscAOn] = 1.0;
  values[ParamId::OscAPosition] = 1e-05;
  values[ParamId::SubLevel] = 1.0 / 3.0;
  values[ParamId::FilterResonance] = 0.0;
  // A performance control is moved off zero here, yet its value must not appear: no line for id 54
  // is expected below.
  values[ParamId::ModWheel] = 0.5;
  const std::string text = writePresetText("My Bass", values);
  // Stops the test on an empty text, since back() on an empty string is undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);

  const auto lines = linesOf(text);
  ASSERT_EQ(lines.size(), 71u);
  EXPECT_EQ(lines[0], "Tindral preset 2");
  EXPECT_EQ(lines[1], "name=My Bass");
  // Up to id 52 the line of an id is lines[2 + id]. Ids 53 to 55 have no line, so from id 56 on it
  // is lines[2 + id - 3]; id 68 is at 2 + 65.
  EXPECT_EQ(lines[2], "0=1");
  EXPECT_EQ(lines[2 + 2], "2=1e-05");
  EXPECT_EQ(lines[2 + 3], "3=0.8");
  EXPECT_EQ(lines[2 + 20], "20=0.3333333333");
  EXPECT_EQ(lines[2 + 25], "25=0");
  // -6 dB on a range of -48 to 6 dB gives 42 / 54 = 0.7777..., cut to ten digits with the last one
  // rounded up.
  EXPECT_EQ(lines[2 + 52], "52=0.7777777778");  // Volume default, 10 significant digits
  EXPECT_EQ(lines[2 + 53], "56=0");             // the three performance controls are left out
  EXPECT_EQ(lines[2 + 65], "68=0.6");
  EXPECT_EQ(lines.back(), "71=0");  // the expression rows follow the last of the first ids
}

// A host may set a global locale with a decimal comma and digit grouping; files and
// display texts must not follow it.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3 means groups of three digits, so a stream using this locale would
  // print 1234.5 as "1.234,5".
  std::string do_grouping() const override { return "\3"; }
};

TEST(PresetWrite, GlobalLocaleChangesNothing) {
  const Values values = factoryPresetValues(factoryPresets().at(1));
  const std::string before = writePresetText("Sub", values);
  const std::string display = formatParamValue(paramSpec(ParamId::FilterCutoff), 1234.5);
  Values readBefore = defaultNormalizedValues();
  readPresetText(before, readBefore);
  // The new locale owns the facet and deletes it, so the bare new needs no matching delete.
  // Streams built while this locale is global pick it up, which is how a careless writer or reader
  // would show itself here.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  const std::string during = writePresetText("Sub", values);
  const std::string displayDuring = formatParamValue(paramSpec(ParamId::FilterCutoff), 1234.5);
  Values read = defaultNormalizedValues();
  readPresetText(during, read);
  // Restored before the first expectation, so that neither failure messages nor later tests in
  // this process run under the comma locale.
  std::locale::global(previous);
  EXPECT_EQ(during, before);
  EXPECT_EQ(displayDuring, display);
  EXPECT_EQ(display, "1.23 kHz");
  // Both readings start from the same defaults and must agree exactly; the comparison with the
  // source value needs a tolerance, because the text holds ten significant digits.
  EXPECT_EQ(read, readBefore);
  EXPECT_NEAR(read[ParamId::FilterCutoff], values[ParamId::FilterCutoff], 1e-9);
}

TEST(PresetWrite, LineBreaksInTheNameCannotAddLines) {
  // Had the '\n' survived, "5=1" would stand on a line of its own and be read back as a value for
  // id 5.
  const std::string text = writePresetText("a\n5=1\r", defaultNormalizedValues());
  const auto lines = linesOf(text);
  ASSERT_EQ(lines.size(), 71u);
  EXPECT_EQ(lines[1], "name=a5=1");
}

TEST(PresetWrite, RoundTripKeepsEverySoundValue) {
  for (const FactoryPreset& preset : factoryPresets()) {
    const Values written = factoryPresetValues(preset);
    Values read{};
    // -1 lies outside the normalized range, so a row still holding it afterwards was not set by
    // the reader. This is what proves that performance controls are absent from the text.
    read.fill(-1.0);
    readPresetText(writePresetText(preset.name, written), read);
    for (const ParamSpec& spec : kParamSpecs) {
      if (spec.performance) {
        EXPECT_EQ(read[spec.id], -1.0) << spec.name;
      } else {
        // Ten significant digits of a value up to 1 are off by at most 5e-11, which stays inside
        // this tolerance.
        EXPECT_NEAR(read[spec.id], written[spec.id], 1e-10) << preset.name << " " << spec.name;
      }
    }
  }
}

// Each case reads text over the defaults; `changes` lists every value that must differ.
struct ReadCase {
  const char* what;
  const char* text;
  // An empty list states that the text must leave every default as it was.
  std::vector<std::pair<int32_t, double>> changes;
};

TEST(PresetRead, Rules) {
  const double seventh = 0.14285714285714285;
  // Version 1 spread seven wavetables over 0 to 1, so 0.5 is index 3 and becomes 3/7 on today's
  // eight. The version holds from the header line onward, hence the case where id 1 is upgraded
  // and id 11 is not. Values outside 0 to 1 are expected to be dropped, not clamped. Reading
  // accepts performance ids although writing leaves them out.
  const std::vector<ReadCase> cases = {
      {"no header is version 1", "5=0.5", {{ParamId::OscASemitone, 0.5}}},
      {"version 1 wavetable is upgraded",
       "1=1\n11=0.5\n",
       {{ParamId::OscAWavetable, 6 * seventh}, {ParamId::OscBWavetable, 3 * seventh}}},
      {"version 2 wavetable is kept", "Tindral preset 2\n1=1\n", {{ParamId::OscAWavetable, 1.0}}},
      {"header version below 2", "Tindral preset 1\n1=1\n", {{ParamId::OscAWavetable, 6 * seventh}}},
      {"lines before the header are version 1",
       "1=1\nTindral preset 2\n11=1\n",
       {{ParamId::OscAWavetable, 6 * seventh}, {ParamId::OscBWavetable, 1.0}}},
      {"unusable lines",
       "Tindral preset 2\n24=1.5\n99=0.5\n-1=0.5\nx\nname=0.5\nnamed=0.25\n3=nan\n3=-0.1\n",
       {}},
      {"a bare prefix is not a header", "Tindral preset\n1=1\n", {{ParamId::OscAWavetable, 6 * seventh}}},
      {"CR LF line ends",
       "Tindral preset 2\r\nname=Pad\r\n1=1\r\n3=0.25\r\n",
       {{ParamId::OscAWavetable, 1.0}, {ParamId::OscALevel, 0.25}}},
      {"later line wins", "Tindral preset 2\n3=0.1\n3=0.9\n", {{ParamId::OscALevel, 0.9}}},
      {"blanks and signs as atol/atof read them",
       "Tindral preset 2\n 4 = 0.5\n+6=+0.25x\n",
       {{ParamId::OscAOctave, 0.5}, {ParamId::OscAFine, 0.25}}},
      {"ends of the range",
       "Tindral preset 2\n2=1\n3=0\n68=1\n0=0\n",
       {{ParamId::OscAPosition, 1.0},
        {ParamId::OscALevel, 0.0},
        {ParamId::HeatHighLevel, 1.0},
        {ParamId::OscAOn, 0.0}}},
      {"keys that are not whole decimal numbers",
       "Tindral preset 2\ncolor=blue\n=0.5\n \t=0.5\n4x=0.5\n0x4=0.5\n+=0.5\n5 5=0.5\n3.0=0.5\n",
       {}},
      {"a key's blanks, sign and leading zeros",
       "Tindral preset 2\n\t007\t=0.5\n-0=0.25\n",
       {{ParamId::OscAUnison, 0.5}, {ParamId::OscAOn, 0.25}}},
      {"performance ids are stored", "Tindral preset 2\n54=0.7\n", {{ParamId::ModWheel, 0.7}}},
      {"last line without a line feed", "Tindral preset 2\n3=0.5", {{ParamId::OscALevel, 0.5}}},
      {"empty text", "", {}},
      {"the expression rows",
       "Tindral preset 2\n69=0.75\n70=0.25\n71=0.5\n",
       {{ParamId::PressureToCutoff, 0.75}, {ParamId::SlideToCutoff, 0.25}, {ParamId::PressureToLevel, 0.5}}},
      // What lets an older reader, which knew fewer rows, load a newer file unharmed.
      {"ids after the last row are skipped",
       "Tindral preset 2\n72=0.5\n100=0.5\n3=0.5\n",
       {{ParamId::OscALevel, 0.5}}},
  };
  const Values defaults = defaultNormalizedValues();
  for (const ReadCase& c : cases) {
    Values expected = defaults;
    for (const auto& [id, v] : c.changes) expected[id] = v;

    Values fromView = defaults;
    readPresetText(std::string_view(c.text), fromView);
    // The stream overload gets the same text and must give the same result as the view overload,
    // including for a last line without a line feed.
    Values fromStream = defaults;
    std::istringstream in(c.text);
    readPresetText(in, fromStream);
    // Every id is compared, not just the changed ones, so a line that lands on the wrong row is
    // caught too. Equality is exact, as untouched values are plain copies of the defaults.
    for (int32_t id = 0; id < kParamCount; ++id) {
      EXPECT_EQ(fromView[id], expected[id]) << c.what << ": " << paramSpec(id).name;
      EXPECT_EQ(fromStream[id], expected[id]) << c.what << " (stream): " << paramSpec(id).name;
    }
  }
}

// Follows the upgrade through to the plain index: 1 becomes 6/7, which toPlain turns into 6.
// Without the upgrade it would be 7, the table added at the end.
TEST(PresetRead, VersionOneFileLoadsSupersawNotVespra) {
  Values values = defaultNormalizedValues();
  readPresetText(std::string_view("1=1\n"), values);
  EXPECT_EQ(toPlain(paramSpec(ParamId::OscAWavetable), values[ParamId::OscAWavetable]), 6);
}

}  // namespace
}  // namespace Tindral
