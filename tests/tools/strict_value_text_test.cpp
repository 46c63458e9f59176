// The command line's value texts: every form the display writes is taken over
// representative rows, and any text with something left over is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/params.h"
#include "tools/render/strict_value_text.h"

namespace Tindral {
namespace {

// Feeds value texts to readStrictValueText together with the parameter row they are meant for,
// since the row decides which units and words count. A text that fits comes back as a plain number
// in the row's own unit; any other gives an empty result and never a partly read number. The range
// is not judged at this stage, which is why 99 kHz still yields a value. strictValueForms
// describes the accepted forms in words, and the last test pins that wording.
TEST(StrictValueText, TakesTheDisplayFormsOfEachRow) {
  struct Case {
    int32_t id;
    const char* text;
    double plain;
  };
  // Units scale the number to the plain value: k and kHz multiply by 1000, ms divides by 1000, %
  // by 100. A word means what its row says: Off is 0 for a switch but 0.0005 for Glide. Choices
  // are taken by name or by number from 0, so Low Pass 24 is 1.
  const Case cases[] = {
      {ParamId::FilterCutoff, "2000", 2000.0},
      {ParamId::FilterCutoff, "2.5k", 2500.0},
      {ParamId::FilterCutoff, "2.5 kHz", 2500.0},
      {ParamId::FilterCutoff, "2.50kHz", 2500.0},
      {ParamId::FilterCutoff, "20.00 kHz", 20000.0},
      {ParamId::FilterCutoff, "632 Hz", 632.0},
      {ParamId::FilterCutoff, "1e3", 1000.0},
      {ParamId::LfoRate, "2.00 Hz", 2.0},
      {ParamId::HeatSplitLowMid, "220 Hz", 220.0},
      {ParamId::Volume, "-6", -6.0},
      {ParamId::Volume, "-6.0 dB", -6.0},
      {ParamId::Volume, "+3dB", 3.0},
      {ParamId::OscALevel, "0.5", 0.5},
      {ParamId::OscALevel, "50%", 0.5},
      {ParamId::OscALevel, "50 %", 0.5},
      {ParamId::HeatLowLevel, "150%", 1.5},
      {ParamId::FilterEnvAmount, "+50%", 0.5},
      {ParamId::FilterEnvAmount, "-100%", -1.0},
      {ParamId::FilterEnvAmount, "-.25", -0.25},
      {ParamId::OscAFine, "+0 ct", 0.0},
      {ParamId::OscAFine, "-12 ct", -12.0},
      {ParamId::OscAFine, "7.5", 7.5},
      {ParamId::AmpAttack, "3 ms", 0.003},
      {ParamId::AmpAttack, "250ms", 0.25},
      {ParamId::AmpAttack, "1.00 s", 1.0},
      {ParamId::AmpAttack, "0.25", 0.25},
      {ParamId::Glide, "Off", 0.0005},
      {ParamId::Glide, "2 ms", 0.002},
      {ParamId::HeatLowDrive, "4.0x", 4.0},
      {ParamId::HeatLowDrive, "4 x", 4.0},
      {ParamId::OscASemitone, "+7", 7.0},
      {ParamId::OscASemitone, "-12 st", -12.0},
      {ParamId::OscAOctave, "+2", 2.0},
      {ParamId::OscAUnison, "8", 8.0},
      {ParamId::FilterType, "Low Pass 24", 1.0},
      {ParamId::FilterType, "2", 2.0},
      {ParamId::OscAOn, "On", 1.0},
      {ParamId::OscAOn, "Off", 0.0},
      {ParamId::LfoShape, "Saw Down", 2.0},
      {ParamId::PitchBend, "0.00", 0.0},
      {ParamId::PitchBend, "-1", -1.0},
      // Outside the range is still a value: the caller refuses it with the range.
      {ParamId::FilterCutoff, "99 kHz", 99000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(paramSpec(c.id).name) + " = " + c.text);
    const std::optional<double> plain = readStrictValueText(paramSpec(c.id), c.text);
    ASSERT_TRUE(plain.has_value());
    // The tolerance grows with the value, about 2e-9 at 2000, so conversions may round in the last
    // digits. For an expected 0 it is 0, and the result must match exactly.
    EXPECT_NEAR(*plain, c.plain, 1e-12 * std::abs(c.plain));
  }
}

// Many of these texts are fine on another row: "2 ms" suits a time but not a cutoff, and Off suits
// Glide but not Amp Attack. A reader that took the number and ignored the rest would pass the
// first test and fail here.
TEST(StrictValueText, RefusesTextWithAnythingLeftOver) {
  struct Case {
    int32_t id;
    const char* text;
  };
  // Upper and lower case matter, at most one space may stand before the unit, and none at either
  // end. 1e999 has the form of a number but is too large for a double, so it is refused as well.
  const Case cases[] = {
      {ParamId::FilterCutoff, "2,5k"},
      {ParamId::FilterCutoff, "2.5K"},
      {ParamId::FilterCutoff, "2.5 khz"},
      {ParamId::FilterCutoff, "2.5kk"},
      {ParamId::FilterCutoff, " 2000"},
      {ParamId::FilterCutoff, "2000 "},
      {ParamId::FilterCutoff, "2000  Hz"},
      {ParamId::FilterCutoff, "2 5"},
      {ParamId::FilterCutoff, "k"},
      {ParamId::FilterCutoff, ""},
      {ParamId::FilterCutoff, "0x10"},
      {ParamId::FilterCutoff, "inf"},
      {ParamId::FilterCutoff, "nan"},
      {ParamId::FilterCutoff, "+-5"},
      {ParamId::FilterCutoff, "1e999"},
      {ParamId::FilterCutoff, "2 ms"},
      {ParamId::LfoRate, "2 s"},
      {ParamId::Volume, "-6,5"},
      {ParamId::Volume, "-6 db"},
      {ParamId::Volume, "-6 dB junk"},
      {ParamId::Volume, "loud"},
      {ParamId::OscALevel, "50 junk"},
      {ParamId::OscALevel, "50%%"},
      {ParamId::OscALevel, "50 dB"},
      {ParamId::AmpAttack, "3 msec"},
      {ParamId::AmpAttack, "3k"},
      {ParamId::AmpAttack, "1 S"},
      {ParamId::AmpAttack, "Off"},
      {ParamId::Glide, "off"},
      {ParamId::OscAOctave, "+2 st"},
      {ParamId::OscASemitone, "7 ct"},
      {ParamId::PitchBend, "0 %"},
      {ParamId::FilterType, "low pass 24"},
      {ParamId::FilterType, "Low Pass 24 "},
      {ParamId::FilterType, "2 Hz"},
      {ParamId::OscAOn, "on"},
  };
  for (const Case& c : cases) {
    // The brackets show spaces at either end, and an empty text as [].
    SCOPED_TRACE(std::string(paramSpec(c.id).name) + " = [" + c.text + "]");
    EXPECT_FALSE(readStrictValueText(paramSpec(c.id), c.text).has_value());
  }
}

// These phrases end up in the error messages for a bad --set, so a change in wording here also
// touches the option tests that look for parts of them.
TEST(StrictValueText, TheFormsSayWhatTheRowTakes) {
  EXPECT_EQ(strictValueForms(paramSpec(ParamId::FilterCutoff)),
            "a number 20..20000, optionally with Hz, kHz or k");
  // The percentages are the plain range times 100, so the upper limit of 1.5 reads as 150%.
  EXPECT_EQ(strictValueForms(paramSpec(ParamId::HeatLowLevel)), "a number 0..1.5 or a percentage 0%..150%");
  EXPECT_EQ(strictValueForms(paramSpec(ParamId::Glide)),
            "a number 0.0005..2 (seconds), optionally with s or ms, or Off");
  // A choice lists its names and then the numbers that stand for them, counted from 0: two names
  // give 0..1.
  EXPECT_EQ(strictValueForms(paramSpec(ParamId::SubShape)),
            "one of \"Sine\", \"Square\" (or its number 0..1)");
}

}  // namespace
}  // namespace Tindral
