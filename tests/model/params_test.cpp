// Parameter table: value mapping, display text, typed text and the old-format rule.
#include "model/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Tindral {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ParamTable, RowsAreConsistent) {
  for (const ParamSpec& s : kParamSpecs) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(&paramSpec(s.id), &s);
    EXPECT_LT(s.minValue, s.maxValue);
    EXPECT_GE(s.defaultValue, s.minValue);
    EXPECT_LE(s.defaultValue, s.maxValue);
    if (s.kind == ParamKind::Log) {
      EXPECT_GT(s.minValue, 0);
    }
    if (s.kind == ParamKind::Choice) {
      ASSERT_NE(s.choices, nullptr);
      EXPECT_EQ(s.choiceCount, static_cast<int32_t>(s.maxValue - s.minValue) + 1);
    } else {
      EXPECT_EQ(s.choices, nullptr);
      EXPECT_EQ(s.choiceCount, 0);
    }
    EXPECT_EQ(s.performance,
              s.id == ParamId::PitchBend || s.id == ParamId::ModWheel || s.id == ParamId::SustainPedal);
  }
}

TEST(ParamTable, HostStepCounts) {
  const struct {
    int32_t id;
    int32_t steps;
  } cases[] = {
      {ParamId::OscAWavetable, 7}, {ParamId::OscAOctave, 6},      {ParamId::OscASemitone, 24},
      {ParamId::OscAUnison, 7},    {ParamId::PitchBendRange, 23}, {ParamId::OscAOn, 1},
      {ParamId::OscBOn, 1},        {ParamId::SustainPedal, 1},    {ParamId::FilterType, 3},
      {ParamId::FilterCutoff, 0},  {ParamId::OscAFine, 0},        {ParamId::OscAPosition, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(paramStepCount(paramSpec(c.id)), c.steps) << paramSpec(c.id).name;
}

TEST(ParamMapping, EndsOfEveryRowAreMinAndMax) {
  for (const ParamSpec& s : kParamSpecs) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(toPlain(s, 0.0), s.minValue);
    EXPECT_NEAR(toPlain(s, 1.0), s.maxValue, std::abs(s.maxValue) * 1e-12);
    EXPECT_EQ(toNormalized(s, s.minValue), 0.0);
    EXPECT_NEAR(toNormalized(s, s.maxValue), 1.0, 1e-12);
    // Out of range and not-a-number inputs land on an end, never outside.
    EXPECT_EQ(toPlain(s, -0.5), s.minValue);
    EXPECT_EQ(toPlain(s, kNaN), s.minValue);
    EXPECT_NEAR(toPlain(s, 7.0), s.maxValue, std::abs(s.maxValue) * 1e-12);
    EXPECT_EQ(toNormalized(s, s.minValue - 1000), 0.0);
    EXPECT_EQ(toNormalized(s, s.maxValue + 1000), 1.0);
    EXPECT_EQ(toNormalized(s, kNaN), 0.0);
    EXPECT_EQ(toNormalized(s, -std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(toNormalized(s, std::numeric_limits<double>::infinity()), 1.0);
  }
}

TEST(ParamMapping, WholeNumberRowsRoundTripExactly) {
  for (const ParamSpec& s : kParamSpecs) {
    if (s.kind != ParamKind::Integer && s.kind != ParamKind::Choice) continue;
    for (double v = s.minValue; v <= s.maxValue; v += 1)
      EXPECT_EQ(toPlain(s, toNormalized(s, v)), v) << s.name;
  }
}

TEST(ParamMapping, KnownPoints) {
  const ParamSpec& cutoff = paramSpec(ParamId::FilterCutoff);
  EXPECT_NEAR(toPlain(cutoff, 0.5), std::sqrt(20.0 * 20000.0), 1e-9);  // about 632.46 Hz
  EXPECT_NEAR(toNormalized(cutoff, 6000), 0.8257, 5e-5);
  EXPECT_NEAR(toPlain(cutoff, toNormalized(cutoff, 420)), 420, 1e-9);
  // 3.5 rounds away from zero; 8 labels.
  EXPECT_EQ(toPlain(paramSpec(ParamId::OscAWavetable), 0.5), 4);
  // Negative halves round away from zero too.
  EXPECT_EQ(toPlain(paramSpec(ParamId::OscAOctave), 0.25), -2);  // -1.5 -> -2
  EXPECT_EQ(toPlain(paramSpec(ParamId::OscAOctave), 0.75), 2);   // 1.5 -> 2
  EXPECT_DOUBLE_EQ(toPlain(paramSpec(ParamId::Volume), 0.5), -21);
  EXPECT_DOUBLE_EQ(toNormalized(paramSpec(ParamId::DelayFeedback), 0.95), 1.0);
  EXPECT_DOUBLE_EQ(toNormalized(paramSpec(ParamId::HeatLowLevel), 1.0), 1.0 / 1.5);
}

TEST(ParamDisplay, Texts) {
  const struct {
    int32_t id;
    double plain;
    const char* text;
  } cases[] = {
      {ParamId::FilterCutoff, 20000, "20.00 kHz"},
      {ParamId::FilterCutoff, 999.9, "1000 Hz"},
      {ParamId::FilterCutoff, 999.6, "1000 Hz"},
      {ParamId::FilterCutoff, 999.999999, "1000 Hz"},  // far beyond rounding error: below
      {ParamId::FilterCutoff, 999.9999999999999, "1.00 kHz"},
      {ParamId::LfoRate, 9.996, "10.00 Hz"},
      {ParamId::LfoRate, 9.999999999999996, "10 Hz"},
      {ParamId::AmpAttack, 0.999999999999999, "1.00 s"},
      {ParamId::Glide, 0.0019999999999999996, "2 ms"},
      {ParamId::FilterCutoff, 1000, "1.00 kHz"},
      {ParamId::LfoRate, 9.99, "9.99 Hz"},
      {ParamId::LfoRate, 10, "10 Hz"},
      {ParamId::AmpAttack, 0.003, "3 ms"},
      {ParamId::AmpAttack, 1.0, "1.00 s"},
      {ParamId::AmpRelease, 0.9999, "1000 ms"},
      {ParamId::Glide, 0.0005, "Off"},
      {ParamId::Glide, 0.0019, "Off"},
      {ParamId::Glide, 0.002, "2 ms"},
      {ParamId::Volume, -6, "-6.0 dB"},
      {ParamId::HeatLowDrive, 4, "4.0x"},
      {ParamId::OscAFine, 0, "+0 ct"},
      {ParamId::OscAFine, -12.4, "-12 ct"},
      {ParamId::PitchBend, 0, "0.00"},
      {ParamId::HeatLowLevel, 1.5, "150%"},
      {ParamId::OscALevel, 0.8, "80%"},
      {ParamId::FilterEnvAmount, -1, "-100%"},
      {ParamId::FilterEnvAmount, 0.5, "+50%"},
      {ParamId::FilterEnvAmount, 0, "+0%"},
      {ParamId::OscAOctave, 3, "+3"},
      {ParamId::OscAOctave, 0, "0"},
      {ParamId::OscAOctave, -3, "-3"},
      {ParamId::OscBSemitone, 7, "+7"},  // "st" is the host's unit label only
      {ParamId::OscASemitone, -2.7, "-2"},
      {ParamId::OscAUnison, 4, "4"},
      {ParamId::OscAOn, 1, "On"},
      {ParamId::OscAWavetable, 7, "Vespra"},
      {ParamId::OscAWavetable, 6.9, "Supersaw Stack"},
      {ParamId::OscAWavetable, 12, "Vespra"},
      {ParamId::OscAWavetable, -3, "Basic Shapes"},
      {ParamId::OscAWavetable, kNaN, "Basic Shapes"},
      {ParamId::FilterType, 1, "Low Pass 24"},
      {ParamId::HeatMidCurve, 3, "Wavefold"},
      // A value that rounds to zero shows as zero does, without a minus sign.
      {ParamId::OscAFine, -0.3, "+0 ct"},
      {ParamId::OscAFine, -0.0, "+0 ct"},
      {ParamId::FilterEnvAmount, -0.004, "+0%"},
      {ParamId::PitchBend, -0.001, "0.00"},
      {ParamId::Volume, -0.04, "0.0 dB"},
      {ParamId::OscALevel, -0.004, "0%"},
      {ParamId::Volume, -0.05, "-0.1 dB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatParamValue(paramSpec(c.id), c.plain), c.text) << paramSpec(c.id).name << " " << c.plain;
}

TEST(ParamDisplay, LongTextIsCutAt63Characters) {
  EXPECT_EQ(formatParamValue(paramSpec(ParamId::PitchBend), 1e300).size(), 63u);
  EXPECT_EQ(formatParamValue(paramSpec(ParamId::OscAOctave), 1e300), "+2147483647");
}

// The number formatting must agree with printf in the C locale, rounding of halves included.
TEST(ParamDisplay, NumbersMatchPrintf) {
  const double values[] = {0,         0.005,  0.015, 0.025,  0.125, 0.5,     1.5,  2.5,        -0.005, -0.5,
                           0.3333333, 12.345, 99.5,  -47.95, 5.5,   0.00049, 1e-9, 123456.789, -1e-12};
  char expect[128];
  // printf's text, except that a value rounding to zero shows as zero does: no minus sign
  // (and the plus sign where the format asks for one).
  auto zeroWithoutSign = [&](bool plusSign) {
    std::string text = expect;
    if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) {
      text[0] = '+';
      if (!plusSign) text.erase(0, 1);
    }
    return text;
  };
  for (double v : values) {
    std::snprintf(expect, sizeof expect, "%.0f%%", v * 100);
    EXPECT_EQ(formatParamValue(paramSpec(ParamId::OscALevel), v), zeroWithoutSign(false)) << v;
    std::snprintf(expect, sizeof expect, "%+.0f%%", v * 100);
    EXPECT_EQ(formatParamValue(paramSpec(ParamId::FilterEnvAmount), v), zeroWithoutSign(true)) << v;
    std::snprintf(expect, sizeof expect, "%.1f dB", v);
    EXPECT_EQ(formatParamValue(paramSpec(ParamId::Volume), v), zeroWithoutSign(false)) << v;
    std::snprintf(expect, sizeof expect, "%+.0f ct", v);
    EXPECT_EQ(formatParamValue(paramSpec(ParamId::OscAFine), v), zeroWithoutSign(true)) << v;
    std::snprintf(expect, sizeof expect, "%.2f", v);
    EXPECT_EQ(formatParamValue(paramSpec(ParamId::PitchBend), v), zeroWithoutSign(false)) << v;
  }
}

// What was typed is what is shown, also where the display changes its form: the typed
// value passes through toNormalized and toPlain and may come back a few units in the last
// place below the threshold it was typed at.
TEST(ParamTextRoundTrip, TypedThresholdsShowAsTyped) {
  const struct {
    int32_t id;
    const char* typed;
    const char* shown;
  } cases[] = {
      {ParamId::FilterCutoff, "1 kHz", "1.00 kHz"},
      {ParamId::FilterCutoff, "1000", "1.00 kHz"},
      {ParamId::FilterCutoff, "10 Hz", "20 Hz"},  // clamped to the lowest cutoff
      {ParamId::AmpAttack, "1 s", "1.00 s"},
      {ParamId::AmpDecay, "1 s", "1.00 s"},
      {ParamId::ModAttack, "1 s", "1.00 s"},
      {ParamId::ModDecay, "1 s", "1.00 s"},
      {ParamId::Glide, "1 s", "1.00 s"},
      {ParamId::AmpRelease, "1000 ms", "1.00 s"},
      {ParamId::DelayTime, "1", "1.00 s"},
      {ParamId::LfoRate, "10 Hz", "10 Hz"},
      {ParamId::Glide, "2 ms", "2 ms"},
      {ParamId::Glide, "1.9 ms", "Off"},
      {ParamId::HeatSplitMidHigh, "1 kHz", "1.00 kHz"},
  };
  for (const auto& c : cases) {
    const ParamSpec& spec = paramSpec(c.id);
    const std::optional<double> n = parseParamText(spec, c.typed);
    ASSERT_TRUE(n) << spec.name << " '" << c.typed << "'";
    EXPECT_EQ(formatParamValue(spec, toPlain(spec, *n)), c.shown) << spec.name << " '" << c.typed << "'";
  }
}

// The texts a display shows below a threshold that name the threshold itself; typed back,
// they are the threshold and show in its other form. Every other text reads back as itself.
std::string thresholdShownAbove(const std::string& text) {
  if (text == "1000 Hz") return "1.00 kHz";
  if (text == "10.00 Hz") return "10 Hz";
  if (text == "1000 ms") return "1.00 s";
  return text;
}

// Display text, typed back, displayed again: the text is the same (or, for a text that
// rounds up to a threshold, the threshold's other form, which then stays), on every row.
TEST(ParamTextRoundTrip, EveryShownTextReadsBackAsItself) {
  // Where the display changes form, as plain values of the rows they apply to.
  auto thresholds = [](const ParamSpec& spec) -> std::vector<double> {
    const std::string_view unit = spec.unit;
    if (spec.kind != ParamKind::Linear && spec.kind != ParamKind::Log) return {};
    if (unit == "Hz") return {10, 1000};
    if (unit == "s")
      return spec.id == ParamId::Glide ? std::vector<double>{0.002, 1} : std::vector<double>{1};
    return {};
  };
  for (const ParamSpec& spec : kParamSpecs) {
    std::vector<double> normalized;
    for (int i = 0; i <= 10000; ++i) normalized.push_back(i / 10000.0);
    for (const double t : thresholds(spec)) {
      if (t < spec.minValue || t > spec.maxValue) continue;
      // The threshold typed in, its neighbours a few units in the last place either side,
      // and values that round to it in the display.
      double below = toNormalized(spec, t);
      double above = below;
      for (int k = 0; k < 64; ++k) {
        normalized.push_back(below);
        normalized.push_back(above);
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1.0);
      }
      for (const double f : {0.9996, 0.99999, 0.999999, 1.000001, 1.00001, 1.004})
        normalized.push_back(toNormalized(spec, t * f));
    }
    for (const double n : normalized) {
      const double plain = toPlain(spec, n);
      const std::string shown = formatParamValue(spec, plain);
      const std::optional<double> typed = parseParamText(spec, shown);
      ASSERT_TRUE(typed) << spec.name << " '" << shown << "'";
      const double typedPlain = toPlain(spec, *typed);
      const std::string again = formatParamValue(spec, typedPlain);
      ASSERT_EQ(again, thresholdShownAbove(shown)) << spec.name << " n=" << n << " plain=" << plain;
      ASSERT_EQ(formatParamValue(spec, toPlain(spec, *parseParamText(spec, again))), again) << spec.name;
      if (spec.kind == ParamKind::Integer || spec.kind == ParamKind::Choice) {
        ASSERT_EQ(typedPlain, plain) << spec.name << " '" << shown << "'";
      }
    }
  }
}

TEST(ParamParse, TypedTexts) {
  const ParamSpec& cutoff = paramSpec(ParamId::FilterCutoff);
  const ParamSpec& attack = paramSpec(ParamId::AmpAttack);
  const struct {
    int32_t id;
    const char* text;
    std::optional<double> normalized;
  } cases[] = {
      {ParamId::FilterType, "Low Pass 24", 1.0 / 3.0},
      {ParamId::FilterType, "High Pass", 1.0},
      {ParamId::FilterType, "low pass 24", std::nullopt},
      {ParamId::FilterType, "Low Pass 24 ", std::nullopt},
      {ParamId::FilterType, "2", std::nullopt},
      {ParamId::OscAOn, "On", 1.0},
      {ParamId::FilterCutoff, "1.2k", toNormalized(cutoff, 1200)},
      {ParamId::FilterCutoff, "2.5 kHz", toNormalized(cutoff, 2500)},
      {ParamId::FilterCutoff, "1e3", toNormalized(cutoff, 1000)},
      {ParamId::FilterCutoff, "  440 Hz", toNormalized(cutoff, 440)},
      {ParamId::FilterCutoff, "inf", 1.0},
      {ParamId::FilterCutoff, "-inf", 0.0},
      {ParamId::FilterCutoff, "nan", std::nullopt},
      {ParamId::AmpAttack, "1.2k", toNormalized(attack, 1.2)},
      {ParamId::AmpAttack, "80 ms", toNormalized(attack, 0.08)},
      {ParamId::AmpAttack, "0.5", toNormalized(attack, 0.5)},
      {ParamId::HeatLowLevel, "150", 1.0},
      {ParamId::OscAPosition, "50", 0.5},
      {ParamId::OscAPosition, " +25%", 0.25},
      {ParamId::FilterEnvAmount, "-50", 0.25},
      {ParamId::Volume, "-6 dB", 42.0 / 54.0},
      {ParamId::Volume, "12", 1.0},
      {ParamId::OscAOctave, "-3", 0.0},
      {ParamId::OscAOctave, "x", std::nullopt},
      {ParamId::Volume, "", std::nullopt},
      {ParamId::Volume, "   ", std::nullopt},
      // Glide's display text for its lowest values reads back, exactly as shown.
      {ParamId::Glide, "Off", 0.0},
      {ParamId::Glide, "off", std::nullopt},
      {ParamId::Glide, "Off ", std::nullopt},
      {ParamId::AmpAttack, "Off", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = parseParamText(paramSpec(c.id), c.text);
    ASSERT_EQ(got.has_value(), c.normalized.has_value()) << paramSpec(c.id).name << " '" << c.text << "'";
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.normalized) << paramSpec(c.id).name << " '" << c.text << "'";
    }
  }
}

TEST(ParamParse, TextWithoutLeadingNumberFailsOnEveryNumericRow) {
  for (const ParamSpec& s : kParamSpecs)
    if (s.kind != ParamKind::Choice) {
      EXPECT_FALSE(parseParamText(s, "abc 5")) << s.name;
    }
}

// The plain value before clamping, for callers that refuse text outside the range.
TEST(ParamParse, PlainValueIsNotClamped) {
  EXPECT_EQ(parseParamPlain(paramSpec(ParamId::FilterCutoff), "99 kHz"), 99000.0);
  EXPECT_EQ(parseParamPlain(paramSpec(ParamId::HeatLowLevel), "400%"), 4.0);
  EXPECT_EQ(parseParamPlain(paramSpec(ParamId::OscAOctave), "+100"), 100.0);
  EXPECT_EQ(parseParamPlain(paramSpec(ParamId::FilterType), "High Pass"), 3.0);
  EXPECT_EQ(parseParamPlain(paramSpec(ParamId::Glide), "Off"), 0.0005);
  EXPECT_FALSE(parseParamPlain(paramSpec(ParamId::Volume), "nan"));
}

TEST(ParamParse, OnlyTheFirst63CharactersCount) {
  // The "k" lies beyond the limit, so 1.2 Hz is read and clamped to the lowest cutoff.
  const std::string text = "1.2" + std::string(60, ' ') + "k";
  EXPECT_EQ(parseParamText(paramSpec(ParamId::FilterCutoff), text), 0.0);
  EXPECT_EQ(parseParamText(paramSpec(ParamId::FilterCutoff), text.substr(0, 63)), 0.0);
  const std::string digits = std::string(70, '9');  // read as 63 nines, far above the range
  EXPECT_EQ(parseParamText(paramSpec(ParamId::Volume), digits), 1.0);
}

TEST(ParamLegacy, WavetableIndexesKeepTheirMeaning) {
  const double seventh = 0.14285714285714285;
  const struct {
    int32_t id;
    double in;
    double out;
  } cases[] = {
      {ParamId::OscAWavetable, 1.0, 6 * seventh},  // Supersaw Stack, not Vespra
      {ParamId::OscAWavetable, 0.5, 3 * seventh},
      {ParamId::OscBWavetable, 0.5, 3 * seventh},
      {ParamId::OscAWavetable, 0.0, 0.0},
      {ParamId::OscAWavetable, 0.25, 2 * seventh},  // 1.5 rounds up
      {ParamId::OscBWavetable, 1.0 / 6.0, 1 * seventh},
      {ParamId::OscAWavetable, 2.0, 6 * seventh},  // damaged value: still not Vespra
      {ParamId::OscAWavetable, kNaN, 0.0},
      {ParamId::OscAPosition, 0.5, 0.5},
      {ParamId::FilterType, 1.0, 1.0},
  };
  for (const auto& c : cases) EXPECT_EQ(upgradeLegacyValue(c.id, c.in), c.out) << c.id << " " << c.in;
  EXPECT_DOUBLE_EQ(upgradeLegacyValue(ParamId::OscAWavetable, 1.0), 6.0 / 7.0);
  EXPECT_EQ(toPlain(paramSpec(ParamId::OscAWavetable), upgradeLegacyValue(ParamId::OscAWavetable, 1.0)), 6);
}

}  // namespace
}  // namespace Tindral
