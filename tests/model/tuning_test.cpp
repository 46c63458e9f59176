// The .scl and .kbm readers and the tuning table: every form of pitch the format knows,
// every refusal with its one-line reason (and nothing changed), and the table's pitches
// for mappings with and without unmapped keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/scala_files.h"
#include "model/tuning.h"

namespace Tindral {
namespace {

TEST(ScalaScale, ReadsEveryFormOfPitch) {
  const std::string text =
      "! pitches.scl\n"
      "!\n"
      "  A scale of every form  \r\n"
      " 8\n"
      "!\n"
      "100.0\n"
      " 701.955 fifth, labelled\n"
      "3/2\n"
      "-5.\n"
      ".5\n"
      "+50.0\n"
      "5\n"
      "2/1\n"
      "text after the pitches is not read\n";
  ScalaScale scale;
  std::string error;
  ASSERT_TRUE(parseScalaScale(text, scale, error)) << error;
  EXPECT_EQ(scale.description, "A scale of every form");
  const std::vector<double> expected = {100.0, 701.955, 1200.0 * std::log2(1.5), -5.0,
                                        0.5,   50.0,    1200.0 * std::log2(5.0), 1200.0};
  ASSERT_EQ(scale.cents.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(scale.cents[i], expected[i]) << i;

  // An empty description line is a description.
  ASSERT_TRUE(parseScalaScale("\n1\n2/1", scale, error)) << error;
  EXPECT_EQ(scale.description, "");
  EXPECT_EQ(scale.cents, std::vector<double>{1200.0});
}

TEST(ScalaScale, RefusesWithOneLineAndChangesNothing) {
  struct Case {
    const char* text;
    const char* reason;  // a part of the message
  };
  const Case cases[] = {
      {"", "ends before the description"},
      {"! only comments\n", "ends before the description"},
      {"name\n", "ends before the number of pitches"},
      {"name\ntwelve\n", "line 2: \"twelve\" is not a number of pitches"},
      {"name\n-3\n", "is not a number of pitches"},
      {"name\n0\n", "line 2: the scale has no pitches"},
      {"name\n1025\n", "more than 1024 pitches"},
      {"name\n3\n100.0\n200.0\n", "ends after 2 of the 3 pitches"},
      {"name\n2\n100.0\n\n1200.0\n", "line 4: an empty line where pitch 2 belongs"},
      {"name\n1\n1,5\n", "line 3: \"1,5\" is not a pitch"},
      {"name\n1\n1.2.3\n", "is not a pitch in cents"},
      {"name\n1\n1e3\n", "is not a pitch"},
      {"name\n1\nnan.\n", "is not a pitch in cents"},
      {"name\n1\n0/1\n", "the ratio \"0/1\" is not above zero"},
      {"name\n1\n3/0\n", "is not above zero"},
      {"name\n1\n3/-2\n", "is not a pitch"},
      {"name\n1\n1234567890123456789/2\n", "is not a pitch"},
      {"name\n1\n2000000.0\n", "beyond a million cents"},
      {"name\n2\n100.0\n-1200.0\n", "line 4: the last pitch is the period and must lie above 1/1"},
      {"name\n1\n1/1\n", "the period"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScalaScale scale{"kept", {1.0}};
    std::string error;
    EXPECT_FALSE(parseScalaScale(c.text, scale, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(scale.description, "kept");
    EXPECT_EQ(scale.cents, std::vector<double>{1.0});
  }
  // Bytes that are no text are shown as '?', never passed on into the message.
  ScalaScale scale;
  std::string error;
  EXPECT_FALSE(parseScalaScale(std::string("n\n1\n\x01\xff\n", 8), scale, error));
  EXPECT_NE(error.find("\"??\""), std::string::npos) << error;
}

TEST(KeyboardMap, ReadsTheHeaderAndTheMapping) {
  const std::string text =
      "! white.kbm\n"
      "12\n"
      "21 first\n"
      "108\n"
      "60\n"
      "69\n"
      "432.0\n"
      "7\n"
      "! mapping\n"
      "0\nx\n1\nX\n2\n"
      "\n\n";  // empty lines may end the text; the last seven keys are left out (unmapped)
  KeyboardMap map;
  std::string error;
  ASSERT_TRUE(parseKeyboardMap(text, map, error)) << error;
  EXPECT_EQ(map.size, 12);
  EXPECT_EQ(map.firstNote, 21);
  EXPECT_EQ(map.lastNote, 108);
  EXPECT_EQ(map.middleNote, 60);
  EXPECT_EQ(map.referenceNote, 69);
  EXPECT_EQ(map.referenceFrequency, 432.0);
  EXPECT_EQ(map.octaveDegree, 7);
  const int32_t x = KeyboardMap::kUnmapped;
  EXPECT_EQ(map.degrees, (std::vector<int32_t>{0, x, 1, x, 2}));
}

TEST(KeyboardMap, RefusesWithOneLineAndChangesNothing) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "ends before the map size"},
      {"0\n0\n127\n60\n69\n", "ends before the reference frequency"},
      {"0\n0\n127\n60\n69\n440.0\n", "ends before the octave degree"},
      {"-1\n", "line 1: \"-1\" is not a map size"},
      {"0\n0\n128\n", "line 3: \"128\" is not a last note (a whole number 0 to 127)"},
      {"0\n100\n20\n60\n69\n440.0\n0\n", "the last note (20) lies below the first note (100)"},
      {"0\n0\n127\n60\n69\n0.0\n0\n", "line 6: \"0.0\" is not a reference frequency"},
      {"0\n0\n127\n60\n69\nfast\n0\n", "is not a reference frequency"},
      {"0\n0\n127\n60\n69\n440\n0\n", ""},  // a whole number is a frequency too: accepted below
      {"2\n0\n127\n60\n69\n440.0\n2\n0\n1\n2\n", "line 10: more mapping entries than the map size (2)"},
      {"3\n0\n127\n60\n69\n440.0\n3\n0\n\n1\n", "line 9: an empty line between mapping entries"},
      {"1\n0\n127\n60\n69\n440.0\n1\ny\n", "line 8: \"y\" is not a scale degree"},
      {"1\n0\n127\n60\n69\n440.0\n1\n-2\n", "is not a scale degree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyboardMap map;
    map.size = 99;
    std::string error;
    const bool read = parseKeyboardMap(c.text, map, error);
    if (c.reason[0] == '\0') {
      EXPECT_TRUE(read) << error;
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(map.size, 99);
  }
}

TEST(TuningTable, PitchesOfScalesAndMappings) {
  const std::string nineteen = [] {
    std::string t = "19\n19\n";
    for (int i = 1; i <= 19; ++i) t += std::to_string(1200.0 * i / 19.0) + "\n";
    return t;
  }();
  TuningTable table;
  std::string error;
  ASSERT_TRUE(buildTuning({"19", nineteen, ""}, table, error)) << error;
  EXPECT_FALSE(table.standard);
  // Note 69 is 440 Hz, and one key is one nineteenth of an octave.
  EXPECT_DOUBLE_EQ(table.pitch[69], 69.0);
  EXPECT_NEAR(table.pitch[70] - table.pitch[69], 12.0 / 19.0, 1e-6);  // six decimals of cents
  EXPECT_NEAR(table.pitch[60 + 19], table.pitch[60] + 12.0, 1e-12);
  for (bool mapped : table.mapped) EXPECT_TRUE(mapped);

  // A mapping that tunes note 60 to 261.6 Hz over a range of keys, with a silent key in
  // each repetition and the keys outside the range silent too.
  const std::string map = "3\n48\n72\n60\n60\n261.6\n2\n0\nx\n1\n";
  const std::string scale = "two\n2\n300.0\n1200.0\n";
  ASSERT_TRUE(buildTuning({"two", scale, map}, table, error)) << error;
  const double c = 69.0 + 12.0 * std::log2(261.6 / 440.0);
  EXPECT_DOUBLE_EQ(table.pitch[60], c);
  EXPECT_FALSE(table.mapped[61]);
  EXPECT_DOUBLE_EQ(table.pitch[62], c + 3.0);
  EXPECT_DOUBLE_EQ(table.pitch[63], c + 12.0);  // one repetition climbs the octave degree 2
  EXPECT_DOUBLE_EQ(table.pitch[57], c - 12.0);
  EXPECT_FALSE(table.mapped[47]);
  EXPECT_FALSE(table.mapped[73]);
  EXPECT_TRUE(table.mapped[48]);

  // Absurd scales stay within pitches the engine can play.
  ASSERT_TRUE(buildTuning({"wide", "w\n1\n900000.0\n", ""}, table, error)) << error;
  EXPECT_EQ(table.pitch[127], kHighestTunedPitch);
  EXPECT_EQ(table.pitch[0], kLowestTunedPitch);
}

TEST(TuningTable, RefusalsNameTheirFileAndLeaveTheTable) {
  const TuningTable before;
  struct Case {
    TuningSource source;
    const char* reason;
  };
  const Case cases[] = {
      {{"bad", "x\n0\n", ""}, "scale: line 2: the scale has no pitches"},
      {{"bad", "x\n1\n2/1\n", "0\n"}, "keyboard mapping: the text ends before the first note"},
      {{"bad", "x\n1\n2/1\n", "2\n0\n127\n60\n69\n440.0\n1\n0\nx\n"},
       "keyboard mapping: the reference note 69 falls on an unmapped key"},
      {{"bad", "", "0\n0\n127\n60\n69\n440.0\n0\n"}, "needs a scale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TuningTable table;
    std::string error;
    EXPECT_FALSE(buildTuning(c.source, table, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(table.standard);
    EXPECT_EQ(table.pitch, before.pitch);
  }
  // The standard tuning from no text at all, with its own name.
  TuningTable table;
  std::string error;
  EXPECT_TRUE(buildTuning({}, table, error));
  EXPECT_TRUE(table.standard);
  EXPECT_EQ(TuningSource{}.shownName(), "12-TET (standard)");
}

}  // namespace
}  // namespace Tindral
