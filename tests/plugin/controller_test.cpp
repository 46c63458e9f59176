// The controller as a host sees it: parameters and their texts, MIDI mapping, the
// processor's state stream, the controller's own state, interfaces and views.
#include <cmath>
#include <string>

#include "controller_test_support.h"
#include "model/params.h"
#include "plugin/meter_params.h"
#include "plugin/midi_channel_params.h"
#include "plugin/param_units.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "tests/support/host_strings.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamID;

// The stream the processor writes: version 2, count 69, every id with its value.
std::string processorStream(const std::array<double, kParamCount>& values, int32_t version = 2) {
  // Layout: two 32-bit integers, then per parameter a 32-bit id and a 64-bit value. The announced
  // count has to match the entries that follow, because setComponentState answers kResultFalse
  // when the stream ends early.
  Bytes bytes;
  bytes.i32(version).i32(kParamCount);
  for (int32_t id = 0; id < kParamCount; ++id) bytes.i32(id).f64(values[static_cast<size_t>(id)]);
  return bytes.str();
}

using ControllerParams = ControllerTest;

TEST_F(ControllerParams, RegistersEveryRowWithItsHostInformation) {
  // The table's rows first, then the meters (below), the program parameter and the hidden
  // per-channel MIDI parameters.
  ASSERT_EQ(controller_->getParameterCount(), kParamCount + kMeterCount + 1 + midiChannelParams::kCount + 2);
  // The index doubles as the row number in kParamSpecs, so this also pins the registration order:
  // a host that lists parameters by index meets them in table order.
  for (int32_t index = 0; index < kParamCount; ++index) {
    const ParamSpec& spec = kParamSpecs[index];
    ParameterInfo info{};
    ASSERT_EQ(controller_->getParameterInfo(index, info), kResultOk);
    SCOPED_TRACE(spec.name);
    EXPECT_EQ(info.id, static_cast<ParamID>(spec.id));
    EXPECT_EQ(narrow(info.title), spec.name);
    EXPECT_EQ(narrow(info.shortTitle), spec.shortName);
    EXPECT_EQ(narrow(info.units), spec.unit);
    EXPECT_EQ(info.stepCount, paramStepCount(spec));
    // Compared exactly, not nearly: the registered default has to come out of the same
    // toNormalized calculation, with no rounding on the way.
    EXPECT_EQ(info.defaultNormalizedValue, toNormalized(spec, spec.defaultValue));
    EXPECT_EQ(info.unitId, unitOfParam(spec.id));
    // The whole flag word is compared, so a stray extra flag fails as well. A choice shows as a
    // list, and a performance parameter stays automatable although it is hidden.
    const int32 flags = ParameterInfo::kCanAutomate |
                        (spec.kind == ParamKind::Choice ? ParameterInfo::kIsList : 0) |
                        (spec.performance ? ParameterInfo::kIsHidden : 0);
    EXPECT_EQ(info.flags, flags);
    // No state has been loaded yet, so the current value still has to be the default.
    EXPECT_EQ(controller_->getParamNormalized(info.id), info.defaultNormalizedValue);
  }
}

TEST_F(ControllerParams, MetersAreReadOnlyRowsAfterTheTableWithTheirTexts) {
  struct Row {
    int32_t id;
    const char* title;
    const char* units;
    int32 steps;
    double value;
    const char* text;
  };
  // The rows stand in the order the meters are registered, one for each of the kMeterCount meters,
  // because the loop pairs rows[k] with index kParamCount + k. A step count of n means n + 1
  // values: voices run from 0 to kVoiceCount, steals from 0 to kStealsWrap - 1. The load is
  // continuous; 0.123 is 12.3 percent and shows as "12", with the unit kept apart from the text.
  const Row rows[] = {
      {MeterId::Voices, "Voices", "", kVoiceCount, voicesToNormalized(3), "3"},
      {MeterId::Load, "Audio Load", "%", 0, 0.123, "12"},
      {MeterId::Steals, "Voice Steals", "", int32(kStealsWrap - 1), stealsToNormalized(7), "7"},
  };
  for (int32_t k = 0; k < kMeterCount; ++k) {
    const Row& row = rows[k];
    SCOPED_TRACE(row.title);
    ParameterInfo info{};
    ASSERT_EQ(controller_->getParameterInfo(kParamCount + k, info), kResultOk);
    EXPECT_EQ(info.id, static_cast<ParamID>(row.id));
    EXPECT_EQ(narrow(info.title), row.title);
    EXPECT_EQ(narrow(info.units), row.units);
    EXPECT_EQ(info.stepCount, row.steps);
    EXPECT_EQ(info.flags, ParameterInfo::kIsReadOnly);  // not automatable, not a list
    // Meters start at zero, whatever the sample value in the row.
    EXPECT_EQ(controller_->getParamNormalized(info.id), 0.0);
    Vst::String128 text{};
    ASSERT_EQ(controller_->getParamStringByValue(info.id, row.value, text), kResultOk);
    EXPECT_EQ(narrow(text), row.text);
  }
}

TEST_F(ControllerParams, MeterValuesReachTheEditorAsMeterNoticesOnly) {
  // Keeps the two kinds of notice apart: ids from parameterChanged are collected, meterChanged is
  // counted. A meter value sent down the ordinary parameter path would show up in the vector.
  struct Listener : EditorHost::Listener {
    std::vector<int32_t> parameters;
    int meters = 0;
    void parameterChanged(int32_t id) override { parameters.push_back(id); }
    void presetsChanged() override {}
    void meterChanged() override { ++meters; }
  } listener;
  EXPECT_TRUE(controller_->reportsEngineMeter());
  controller_->addListener(&listener);
  controller_->setParamNormalized(MeterId::Voices, voicesToNormalized(5));
  controller_->setParamNormalized(MeterId::Load, 0.25);
  controller_->setParamNormalized(MeterId::Steals, stealsToNormalized(2));
  // The listener is a local object and the controller holds a pointer to it, so it has to be taken
  // off before the test returns.
  controller_->removeListener(&listener);
  EXPECT_TRUE(listener.parameters.empty());
  // One notice for each of the three values set; they are not merged into one.
  EXPECT_EQ(listener.meters, 3);
  // The figures come back decoded: 5 voices and 2 steals as counts, the load still as a fraction.
  const EngineMeterFigures figures = controller_->engineMeter();
  EXPECT_EQ(figures.voices, 5);
  EXPECT_DOUBLE_EQ(figures.load, 0.25);
  EXPECT_EQ(figures.steals, 2u);
  // The meters are not sound: edits of them are ignored, and the state holds none.
  controller_->performGesture(MeterId::Voices, 1.0);
  EXPECT_EQ(controller_->engineMeter().voices, 5);
  // parameterValue answers 0.0 for a meter id even while the meter stands at 5 voices. Readers of
  // meters have to go through engineMeter.
  EXPECT_EQ(controller_->parameterValue(MeterId::Voices), 0.0);
}

TEST_F(ControllerParams, SustainPedalAndCutoffAsTheHostSeesThem) {
  ParameterInfo sustain{};
  ASSERT_EQ(controller_->getParameterInfoByTag(ParamId::SustainPedal, sustain), kResultOk);
  // One step means two states, off and on. The pedal is both a choice and a performance parameter,
  // hence list and hidden together in the flags.
  EXPECT_EQ(sustain.stepCount, 1);
  EXPECT_EQ(sustain.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsHidden);

  ParameterInfo cutoff{};
  ASSERT_EQ(controller_->getParameterInfoByTag(ParamId::FilterCutoff, cutoff), kResultOk);
  EXPECT_EQ(cutoff.stepCount, 0);
  // The cutoff scale is logarithmic from 20 Hz to 20 kHz: plain = 20 * 1000^n. The default of
  // 0.8257 therefore lies near 6 kHz, since 1000^0.8257 is about 300.
  EXPECT_NEAR(cutoff.defaultNormalizedValue, 0.8257, 1e-4);

  Vst::String128 text{};
  ASSERT_EQ(controller_->getParamStringByValue(ParamId::FilterCutoff, 1.0, text), kResultTrue);
  EXPECT_EQ(narrow(text), "20.00 kHz");
  ASSERT_EQ(controller_->getParamStringByValue(ParamId::FilterType, 2.0 / 3.0, text), kResultTrue);
  EXPECT_EQ(narrow(text), "Band Pass");
  // Halfway on a logarithmic scale is the geometric mean: the square root of 20 * 20000 is 632.46.
  // A linear scale would give about 10 kHz here.
  EXPECT_NEAR(controller_->normalizedParamToPlain(ParamId::FilterCutoff, 0.5), 632.46, 0.01);
  // The volume scale is linear and 54 dB wide, from -48 to 6, so -12 lies 36 dB above the bottom.
  EXPECT_DOUBLE_EQ(controller_->plainParamToNormalized(ParamId::Volume, -12.0), 36.0 / 54.0);
}

TEST_F(ControllerParams, TypedTextBecomesANormalizedValue) {
  struct Case {
    int32_t id;
    std::string text;
    double expected;
  };
  // Three ways of typing: a choice by its label, a bare number in the parameter's own unit, and a
  // number with a unit that has to be converted. "80 ms" becomes 0.08, because the attack is held
  // in seconds.
  for (const Case& c :
       {Case{ParamId::FilterType, "Band Pass", 2.0 / 3.0}, Case{ParamId::Volume, "-12", 36.0 / 54.0},
        Case{ParamId::AmpAttack, "80 ms", toNormalized(paramSpec(ParamId::AmpAttack), 0.08)}}) {
    Vst::String128 text{};
    widen(c.text, text);
    // Starts outside 0 to 1, so a call that reports success without writing a result is noticed.
    double result = -1.0;
    EXPECT_EQ(controller_->getParamValueByString(static_cast<ParamID>(c.id), text, result), kResultTrue)
        << c.text;
    EXPECT_DOUBLE_EQ(result, c.expected) << c.text;
  }
}

TEST_F(ControllerParams, UnreadableTextLeavesTheValueUntouched) {
  // A label has to match in case, a choice cannot be typed as its index, and neither a word nor an
  // empty text counts as a number.
  for (const auto& [id, typed] : {std::pair<int32_t, std::string>{ParamId::FilterType, "band pass"},
                                  {ParamId::FilterType, "2"},
                                  {ParamId::FilterCutoff, "loud"},
                                  {ParamId::FilterCutoff, ""}}) {
    Vst::String128 text{};
    widen(typed, text);
    // No normalized value can be -7, so finding it afterwards proves that a failed parse did not
    // write to the output. Hosts may pass in a variable that already holds the current value.
    double result = -7.0;
    EXPECT_EQ(controller_->getParamValueByString(static_cast<ParamID>(id), text, result), kResultFalse)
        << typed;
    EXPECT_EQ(result, -7.0) << typed;
  }
}

// Characters outside ASCII are no part of any label or number: U+0135 and U+0C35 have
// the low byte of "5", U+0142 that of "B", and none of them may read as that.
TEST_F(ControllerParams, TextWithCharactersOutsideAsciiDoesNotParse) {
  // Cutting to the low byte would turn the first three into "5", "15" and "Band Pass". The last
  // one catches cutting to seven bits: U+00C2 would become 0x42, and the text would read "-12 dB".
  const std::u16string texts[] = {u"\u0135", u"1\u0C35", u"\u0142and Pass", u"-12 d\u00C2"};
  const int32_t ids[] = {ParamId::Volume, ParamId::Volume, ParamId::FilterType, ParamId::Volume};
  for (size_t i = 0; i < std::size(texts); ++i) {
    Vst::String128 text{};
    // Copied as 16-bit units straight into the zeroed buffer. The characters arrive unchanged, and
    // the zeros left behind them end the string.
    std::copy(texts[i].begin(), texts[i].end(), text);
    double result = -7.0;
    EXPECT_EQ(controller_->getParamValueByString(static_cast<ParamID>(ids[i]), text, result), kResultFalse)
        << i;
    EXPECT_EQ(result, -7.0) << i;
  }
}

TEST_F(ControllerParams, TypedTextIsReadFromItsFirst63Characters) {
  // A label at the very end of an over-long text is cut off and no longer matches.
  Vst::String128 text{};
  widen(std::string(60, ' ') + "100", text);  // 63 characters: the number is complete
  double result = -1.0;
  ASSERT_EQ(controller_->getParamValueByString(ParamId::Volume, text, result), kResultTrue);
  // 100 lies above the top of the volume range, so it is clamped to 1.0 and not refused. The
  // leading spaces are skipped.
  EXPECT_DOUBLE_EQ(result, 1.0);
  widen(std::string(63, ' ') + "100", text);  // the number lies beyond the cut
  // What is left after the cut is 63 spaces, which is treated like an empty text.
  EXPECT_EQ(controller_->getParamValueByString(ParamId::Volume, text, result), kResultFalse);
}

TEST_F(ControllerParams, SecondInitializeWithoutContextAddsNoParameters) {
  // The base refuses a second initialize only when a host context was given.
  EXPECT_EQ(controller_->initialize(nullptr), kResultOk);
  // The same sum as after the first initialize. Registering the rows again would make the count
  // larger.
  EXPECT_EQ(controller_->getParameterCount(), kParamCount + kMeterCount + 1 + midiChannelParams::kCount + 2);
}

TEST(ControllerMidi, PerformanceControllersMapOnBusZeroOnly) {
  // No initialize here: the mapping has to work on a controller that has only been constructed.
  // owned takes over the first reference, so the object is released at the end of the test.
  auto controller = owned(new Controller());
  struct Case {
    int32 bus;
    int16 channel;
    Vst::CtrlNumber number;
    tresult result;
    ParamID id;
  };
  // Channels count from 0 here, so 15 is the last valid one and 16 is refused. Sustain maps to the
  // one shared parameter even from channel 5, while pitch bend goes to the shared parameter on
  // channel 0 and to a per-channel one on the others. Aftertouch and controller 74 have no target
  // on channel 0. Refused rows expect 9999, the value the id starts with.
  const Case cases[] = {
      {0, 5, Vst::kCtrlSustainOnOff, kResultOk, ParamId::SustainPedal},
      {0, 0, Vst::kCtrlModWheel, kResultOk, ParamId::ModWheel},
      {0, 0, Vst::kPitchBend, kResultOk, ParamId::PitchBend},
      // Channels 2..16 bend, press and slide on their own; channel 1 carries the RPNs.
      {0, 15, Vst::kPitchBend, kResultOk, midiChannelParams::idOf(midiChannelParams::Kind::kBend, 15)},
      {0, 3, Vst::kAfterTouch, kResultOk, midiChannelParams::idOf(midiChannelParams::Kind::kPressure, 3)},
      {0, 1, 74, kResultOk, midiChannelParams::idOf(midiChannelParams::Kind::kSlide, 1)},
      {0, 0, 74, kResultFalse, 9999},
      {0, 0, 101, kResultOk, midiChannelParams::idOf(midiChannelParams::Kind::kRpnMsb, 0)},
      {0, 0, 6, kResultOk, midiChannelParams::idOf(midiChannelParams::Kind::kDataEntry, 0)},
      // Every channel's RPN messages: the bend ranges and, on channel 1, the zone.
      {0, 2, 6, kResultOk, midiChannelParams::idOf(midiChannelParams::Kind::kDataEntry, 2)},
      {0, 15, 100, kResultOk, midiChannelParams::idOf(midiChannelParams::Kind::kRpnLsb, 15)},
      {0, 16, Vst::kPitchBend, kResultFalse, 9999},
      {1, 0, Vst::kCtrlSustainOnOff, kResultFalse, 9999},
      {-1, 0, Vst::kCtrlModWheel, kResultFalse, 9999},
      {0, 0, Vst::kCtrlVolume, kResultFalse, 9999},
      {0, 0, Vst::kAfterTouch, kResultFalse, 9999},
  };
  for (const Case& c : cases) {
    ParamID id = 9999;
    EXPECT_EQ(controller->getMidiControllerAssignment(c.bus, c.channel, c.number, id), c.result)
        << c.bus << "/" << c.number;
    // Checked for refused rows too: the output id must stay as it was when there is no mapping.
    EXPECT_EQ(id, c.id) << c.bus << "/" << c.number;
  }
}

TEST(ControllerInterfaces, AnswersMidiMappingBesideTheEditControllerInterfaces) {
  auto controller = owned(new Controller());
  // The controller inherits FUnknown through several interfaces, so the cast names one of them to
  // start from. FUnknownPtr then asks queryInterface and stays null when the interface is not
  // offered.
  FUnknownPtr<Vst::IMidiMapping> midi(static_cast<Vst::IEditController*>(controller.get()));
  EXPECT_TRUE(midi);
  EXPECT_TRUE(FUnknownPtr<Vst::IEditController>(static_cast<Vst::IEditController*>(controller.get())));
  EXPECT_TRUE(FUnknownPtr<Vst::IEditController2>(static_cast<Vst::IEditController*>(controller.get())));
  EXPECT_TRUE(FUnknownPtr<Vst::IUnitInfo>(static_cast<Vst::IEditController*>(controller.get())));
  EXPECT_TRUE(FUnknownPtr<Vst::IConnectionPoint>(static_cast<Vst::IEditController*>(controller.get())));
  EXPECT_TRUE(FUnknownPtr<IPluginBase>(static_cast<Vst::IEditController*>(controller.get())));
  // IComponentHandler is the host's side of the conversation. Offering it here would mean that
  // queryInterface says yes to interfaces the controller does not implement.
  EXPECT_FALSE(FUnknownPtr<Vst::IComponentHandler>(static_cast<Vst::IEditController*>(controller.get())));
}

namespace {
// The creator returns no view, so a null result from createView says nothing about whether it ran.
// The tests count its calls instead.
int viewsCreated = 0;
IPlugView* countingViewCreator(Controller&) {
  ++viewsCreated;
  return nullptr;
}
}  // namespace

TEST_F(ControllerParams, CreatesViewsOnlyForTheEditorTypeThroughItsViewCreator) {
  // Headless: without a creator there is no editor, and the host shows generic controls.
  EXPECT_EQ(controller_->createView("editor"), nullptr);
  controller_->setViewCreator(&countingViewCreator);
  // The counter outlives a single test, for example when tests are repeated in one process, so it
  // starts from zero here.
  viewsCreated = 0;
  // The type is compared as a whole and with its case: a capital letter, a trailing space or a
  // null pointer must not reach the creator.
  controller_->createView("Editor");
  controller_->createView("editor ");
  controller_->createView(nullptr);
  EXPECT_EQ(viewsCreated, 0);
  controller_->createView("editor");
  EXPECT_EQ(viewsCreated, 1);
  controller_->setViewCreator(nullptr);
}

using ComponentState = ControllerTest;

TEST_F(ComponentState, ProcessorStreamSetsEveryParameterAndNotThePreset) {
  std::array<double, kParamCount> values{};
  // Values run from 0.05 to 0.95 and repeat every ten ids: id 3 gets 0.35, id 4 gets 0.45, id 13
  // gets 0.35 again. Neighbours differ, so a stream read one entry off shows up.
  for (int32_t id = 0; id < kParamCount; ++id) values[static_cast<size_t>(id)] = (id % 10) * 0.1 + 0.05;
  // setCurrent takes index and name together. The first call moves the index and keeps the name,
  // the second sets a name that is not the entry's own, so a later lookup by either would be
  // noticed.
  controller_->presets().setCurrent(3, controller_->currentPresetName());
  controller_->presets().setCurrent(controller_->currentPreset(), "Keep me");
  EXPECT_EQ(controller_->setComponentState(streamOf(processorStream(values))), kResultOk);
  // Exact equality, for choices as well: the value is stored as it came and not snapped to the
  // nearest step.
  for (int32_t id = 0; id < kParamCount; ++id) EXPECT_EQ(value(id), values[static_cast<size_t>(id)]) << id;
  EXPECT_EQ(controller_->currentPreset(), 3);
  EXPECT_EQ(controller_->currentPresetName(), "Keep me");
}

TEST_F(ComponentState, VersionOneValuesAreUpgraded) {
  // Everything below 2 counts as version 1, including zero and negative numbers.
  for (const int32_t version : {1, 0, -5}) {
    const std::string stream = Bytes()
                                   .i32(version)
                                   .i32(3)
                                   .i32(ParamId::OscAWavetable)
                                   .f64(1.0)
                                   .i32(ParamId::OscBWavetable)
                                   .f64(0.5)
                                   .i32(ParamId::OscAPosition)
                                   .f64(1.0)
                                   .str();
    EXPECT_EQ(controller_->setComponentState(streamOf(stream)), kResultOk);
    // A version 1 wavetable value spans 6 steps, the current one 7. So 1.0 is index 6 and becomes
    // 6/7, and 0.5 is index 3 and becomes 3/7. The position is no table index and passes through
    // unchanged.
    EXPECT_DOUBLE_EQ(value(ParamId::OscAWavetable), 6.0 / 7.0) << version;
    EXPECT_DOUBLE_EQ(value(ParamId::OscBWavetable), 3.0 / 7.0) << version;
    EXPECT_EQ(value(ParamId::OscAPosition), 1.0) << version;
  }
  // The same 1.0 in a version 2 stream stays 1.0. Upgrading it again would move the sound to
  // another wavetable on each load.
  const std::string current = Bytes().i32(2).i32(1).i32(ParamId::OscAWavetable).f64(1.0).str();
  EXPECT_EQ(controller_->setComponentState(streamOf(current)), kResultOk);
  EXPECT_EQ(value(ParamId::OscAWavetable), 1.0);
}

TEST_F(ComponentState, UnknownIdsAreSkippedAndTheRestApplied) {
  // The first three ids lie just past the table, below it and far beyond it. Their values still
  // have to be read and dropped: skipping the id alone would leave the reader 8 bytes behind, and
  // the two valid entries after them would be misread.
  const std::string stream = Bytes()
                                 .i32(2)
                                 .i32(5)
                                 .i32(kParamCount)
                                 .f64(0.5)
                                 .i32(-1)
                                 .f64(0.5)
                                 .i32(1 << 30)
                                 .f64(0.5)
                                 .i32(ParamId::HeatHighLevel)
                                 .f64(0.25)
                                 .i32(ParamId::OscAOn)
                                 .f64(0.0)
                                 .str();
  EXPECT_EQ(controller_->setComponentState(streamOf(stream)), kResultOk);
  EXPECT_EQ(value(ParamId::HeatHighLevel), 0.25);
  EXPECT_EQ(value(ParamId::OscAOn), 0.0);
}

TEST_F(ComponentState, CutStreamKeepsWhatWasReadBeforeTheCut) {
  const double volumeDefault = value(ParamId::Volume);
  // The header announces three entries and two follow, 32 bytes in all. The cuts leave 31 and 24
  // bytes, so the first entry, which ends at byte 20, is complete both times.
  const std::string full =
      Bytes().i32(2).i32(3).i32(ParamId::OscASemitone).f64(0.25).i32(ParamId::Volume).f64(0.125).str();
  for (size_t cut : {full.size() - 1, full.size() - 8}) {  // inside the value, right after the id
    set(ParamId::OscASemitone, 0.5);
    // The semitone was just set to 0.5, so 0.25 afterwards can only come from this stream.
    // kResultFalse therefore does not mean that nothing changed: entries are applied as they are
    // read.
    EXPECT_EQ(controller_->setComponentState(streamOf(full.substr(0, cut))), kResultFalse) << cut;
    EXPECT_EQ(value(ParamId::OscASemitone), 0.25) << cut;
    EXPECT_EQ(value(ParamId::Volume), volumeDefault) << cut;
  }
  // Complete entries but fewer than announced: also cut.
  EXPECT_EQ(controller_->setComponentState(streamOf(full)), kResultFalse);
  EXPECT_EQ(value(ParamId::Volume), 0.125);
}

TEST_F(ComponentState, MissingOrShortHeaderChangesNothing) {
  EXPECT_EQ(controller_->setComponentState(nullptr), kResultFalse);
  EXPECT_EQ(controller_->setComponentState(streamOf("")), kResultFalse);
  EXPECT_EQ(controller_->setComponentState(streamOf(Bytes().i32(2).str())), kResultFalse);
  // A count of zero, or a negative one, is a complete stream without entries and succeeds. The
  // three calls above fail because the header itself is not whole.
  EXPECT_EQ(controller_->setComponentState(streamOf(Bytes().i32(2).i32(0).str())), kResultOk);
  EXPECT_EQ(controller_->setComponentState(streamOf(Bytes().i32(2).i32(-3).str())), kResultOk);
  for (int32_t id = 0; id < kParamCount; ++id) {
    // One check for the five calls together: a value touched by any of them would differ from its
    // default here.
    EXPECT_EQ(value(id), toNormalized(paramSpec(id), paramSpec(id).defaultValue)) << id;
  }
}

using ControllerState = ControllerTest;

TEST_F(ControllerState, WritesTheNameWithItsLengthThenTheEditorPage) {
  auto out = owned(new MemoryStream());
  EXPECT_EQ(controller_->getState(out), kResultOk);
  // Twelve bytes: the length 4, the four letters without a terminator, then page 0.
  EXPECT_EQ(bytesOf(*out), Bytes().i32(4).text("Init").i32(0).str());

  controller_->presets().setCurrent(controller_->currentPreset(), "");
  controller_->setEditorPage(2);
  auto empty = owned(new MemoryStream());
  EXPECT_EQ(controller_->getState(empty), kResultOk);
  // An empty name is still announced by its length of 0, so the page stays at a fixed place right
  // behind the name.
  EXPECT_EQ(bytesOf(*empty), Bytes().i32(0).i32(2).str());
  // Saving needs somewhere to write, so a null stream is an error here, whereas setState accepts
  // one and changes nothing.
  EXPECT_EQ(controller_->getState(nullptr), kInvalidArgument);
}

TEST_F(ControllerState, ThePageComesBackAndAnOlderStateOrABadPageKeepsIt) {
  struct Case {
    std::string bytes;
    int32_t expected;
  };
  const Case cases[] = {
      {Bytes().i32(4).text("Init").i32(3).str(), 3},  // written with the page
      {Bytes().i32(4).text("Init").str(), 1},         // written before the page was kept
      {Bytes().i32(4).text("Init").i32(7).str(), 1},  // no such page
      {Bytes().i32(4).text("Init").i32(-1).str(), 1},
  };
  for (const Case& c : cases) {
    // Set before each case, so an expected 1 means that the page was kept and not reset to 0.
    controller_->setEditorPage(1);
    EXPECT_EQ(controller_->setState(streamOf(c.bytes)), kResultOk);
    EXPECT_EQ(controller_->editorPage(), c.expected);
    // The name is applied even when the page behind it is absent or out of range; a bad page does
    // not spoil the rest of the state.
    EXPECT_EQ(controller_->currentPresetName(), "Init");
  }
}

TEST_F(ControllerState, RoundTripSelectsTheEntryOfThatName) {
  const int32_t index = 5;
  const std::string name = controller_->presetEntries()[index].name;
  // Only the name is set and the selection stays where it was. The state carries no index, so the
  // restored controller has to find the entry by name.
  controller_->presets().setCurrent(controller_->currentPreset(), name);
  auto out = owned(new MemoryStream());
  ASSERT_EQ(controller_->getState(out), kResultOk);

  auto restored = owned(new Controller());
  ASSERT_EQ(restored->initialize(nullptr), kResultOk);
  // Writing left the position at the end. Without the rewind setState would find no length, change
  // nothing and still answer kResultOk.
  out->seek(0, IBStream::kIBSeekSet, nullptr);
  EXPECT_EQ(restored->setState(out), kResultOk);
  EXPECT_EQ(restored->currentPresetName(), name);
  // Factory names may repeat across categories; the last entry of the name wins.
  int32_t last = -1;
  for (size_t i = 0; i < restored->presetEntries().size(); ++i) {
    if (restored->presetEntries()[i].name == name) last = static_cast<int32_t>(i);
  }
  // Need not equal index: if entry 5 shares its name with a later one, the later one is expected.
  EXPECT_EQ(restored->currentPreset(), last);
  // Pairs with the initialize above; the fixture does not know this second controller.
  restored->terminate();
}

TEST_F(ControllerState, NameOfNoEntryKeepsTheNameWithNothingSelected) {
  EXPECT_EQ(controller_->setState(streamOf(Bytes().i32(9).text("Long gone").str())), kResultOk);
  EXPECT_EQ(controller_->currentPresetName(), "Long gone");
  // -1 stands for no selection. The name is kept all the same, so the user still sees what the
  // project was saved with.
  EXPECT_EQ(controller_->currentPreset(), -1);

  // 200 bytes is the longest name accepted; a length of 201 is treated as damage in the last test.
  const std::string longest(200, 'x');
  EXPECT_EQ(controller_->setState(streamOf(Bytes().i32(200).text(longest).str())), kResultOk);
  EXPECT_EQ(controller_->currentPresetName(), longest);
}

TEST_F(ControllerState, EmptyNameSelectsTheLastEntryWithAnEmptyName) {
  EXPECT_EQ(controller_->setState(streamOf(Bytes().i32(0).str())), kResultOk);
  EXPECT_EQ(controller_->currentPresetName(), "");
  // No entry has an empty name at this point, so the lookup finds nothing.
  EXPECT_EQ(controller_->currentPreset(), -1);

  // Works on a copy and hands it back as a whole. With n entries before, the empty names land at n
  // and n + 1 and "z" at n + 2. The expected index is size - 2 = n + 1, which tells the last match
  // apart from both the first match and the last entry.
  std::vector<PresetEntry> entries = controller_->presetEntries();
  entries.push_back({"My presets", "", "", -1});
  entries.push_back({"My presets", "", "", -1});
  entries.push_back({"My presets", "z", "", -1});
  controller_->presets().setEntries(std::move(entries));
  EXPECT_EQ(controller_->setState(streamOf(Bytes().i32(0).str())), kResultOk);
  EXPECT_EQ(controller_->currentPreset(), static_cast<int32_t>(controller_->presetEntries().size()) - 2);
}

TEST_F(ControllerState, UserPresetNamedLikeAFactoryOneSelectsTheLaterEntry) {
  // The header line alone makes a valid preset file. Its entry takes the name from the file, here
  // "Init" like the factory one.
  writeFile(presetDir() / "Init.tdp", "Tindral preset 2\n");
  controller_->rescanPresets();
  // User presets follow the factory ones and this is the only one, so it is the last entry. A
  // factoryIndex of -1 marks it as not a factory preset.
  const int32_t userInit = static_cast<int32_t>(controller_->presetEntries().size()) - 1;
  ASSERT_EQ(controller_->presetEntries()[userInit].name, "Init");
  ASSERT_EQ(controller_->presetEntries()[userInit].factoryIndex, -1);
  EXPECT_EQ(controller_->setState(streamOf(Bytes().i32(4).text("Init").str())), kResultOk);
  EXPECT_EQ(controller_->currentPreset(), userInit);
}

TEST_F(ControllerState, DamagedStateChangesNothing) {
  // An index and a name that differ from the initial ones, so a reset to the defaults would be
  // noticed as well as a wrong load.
  controller_->presets().setCurrent(2, controller_->currentPresetName());
  controller_->presets().setCurrent(controller_->currentPreset(), "Before");
  const std::string cases[] = {
      "",                                                  // no length
      "\x01\x00",                                          // length cut short
      Bytes().i32(201).text(std::string(201, 'x')).str(),  // over-long
      Bytes().i32(-1).text("abc").str(),                   // negative, i.e. huge unsigned
      Bytes().i32(5).text("abc").str(),                    // fewer bytes than announced
  };
  for (const std::string& bytes : cases) {
    // Damage is answered with kResultOk, unlike in setComponentState. The name has to be read
    // whole before anything is changed, so a caller cannot tell from the result that the state was
    // ignored.
    EXPECT_EQ(controller_->setState(streamOf(bytes)), kResultOk);
    EXPECT_EQ(controller_->currentPreset(), 2);
    EXPECT_EQ(controller_->currentPresetName(), "Before");
  }
  EXPECT_EQ(controller_->setState(nullptr), kResultOk);
  EXPECT_EQ(controller_->currentPresetName(), "Before");
}

}  // namespace
}  // namespace Tindral::test
