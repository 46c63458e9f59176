// The edit controller: parameter registration, state streams, MIDI mapping, the editor's
// gestures and change notices, and the preset list's operations as edits.
#include "plugin/controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/source/fstreamer.h"
#include "model/params.h"
#include "model/preset_format.h"
#include "plugin/compare_state.h"
#include "plugin/component_state.h"
#include "plugin/meter_params.h"
#include "plugin/midi_channel_params.h"
#include "plugin/note_expressions.h"
#include "plugin/param_units.h"
#include "plugin/preset_program_list.h"
#include "plugin/tuning_message.h"
#include "plugin/tuning_state.h"
#include "plugin/zel_parameter.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "presets/sound_text.h"

namespace Tindral {

using namespace Steinberg;
using Steinberg::Vst::ParamID;

namespace {

// Longer controller-state names come from a damaged stream; a preset name is at most 40.
constexpr uint32 kMaxStateNameBytes = 200;
// The editor's pages (OSC, FX, HEAT, GLOBAL).
constexpr int32 kEditorPageCount = 4;

constexpr Vst::CtrlNumber kSlideController = 74;
constexpr Vst::CtrlNumber kRpnLsbController = 100;
constexpr Vst::CtrlNumber kRpnMsbController = 101;
constexpr Vst::CtrlNumber kDataEntryController = 6;

// The hidden MIDI channel parameters (midi_channel_params.h), named for hosts that list
// them anyway.
void addMidiChannelParameters(Vst::ParameterContainer& parameters) {
  using midiChannelParams::Kind;
  const auto add = [&](Kind kind, int32_t channel, const std::string& title) {
    Vst::String128 text{};
    for (size_t i = 0; i < title.size() && i < 127; ++i) text[i] = static_cast<char16>(title[i]);
    parameters.addParameter(text, nullptr, 0, kind == Kind::kBend ? 0.5 : 0.0, Vst::ParameterInfo::kIsHidden,
                            midiChannelParams::idOf(kind, channel));
  };
  for (int32_t channel = 1; channel < midiChannelParams::kChannels; ++channel) {
    const std::string number = std::to_string(channel + 1);
    add(Kind::kBend, channel, "MIDI " + number + " Pitch Bend");
    add(Kind::kPressure, channel, "MIDI " + number + " Pressure");
    add(Kind::kSlide, channel, "MIDI " + number + " CC 74");
  }
  for (int32_t channel = 0; channel < midiChannelParams::kChannels; ++channel) {
    const std::string number = std::to_string(channel + 1);
    add(Kind::kRpnMsb, channel, "MIDI " + number + " RPN MSB");
    add(Kind::kRpnLsb, channel, "MIDI " + number + " RPN LSB");
    add(Kind::kDataEntry, channel, "MIDI " + number + " Data Entry");
  }
}

}  // namespace

tresult PLUGIN_API Controller::initialize(FUnknown* context) {
  const tresult result = EditControllerEx1::initialize(context);
  if (result != kResultOk) return result;
  // Registered once: a second initialize without a host context must not add them again.
  if (parameters.getParameterCount() == 0) {
    // The root unit holds the preset program list; the sections are its children.
    addUnit(new Vst::Unit(STR16("Root"), Vst::kRootUnitId, Vst::kNoParentUnitId, kPresetProgramListId));
    for (const ParamUnit& unit : kParamUnits) {
      Vst::String128 name{};
      for (size_t i = 0; unit.name[i] != 0 && i < 127; ++i) name[i] = static_cast<Vst::TChar>(unit.name[i]);
      addUnit(new Vst::Unit(name, unit.id, Vst::kRootUnitId));
    }
    for (const ParamSpec& spec : kParamSpecs) {
      auto* parameter = new ZelParameter(spec);
      parameter->getInfo().unitId = unitOfParam(spec.id);
      parameter->setNormalized(parameter->getInfo().defaultNormalizedValue);
      parameters.addParameter(parameter);  // the container takes the reference
    }
    // After the table's rows: the read-only meters, then the program parameter.
    addMeterParameters();
    auto* programs = new PresetProgramList();
    programs_ = programs;
    addProgramList(programs);  // the controller takes the reference
    parameters.addParameter(programs->getParameter());
    // Then the hidden per-channel MIDI parameters that MPE member channels map to, and
    // last the MPE setting as the processor plays it.
    addMidiChannelParameters(parameters);
    constexpr int32 kReported = Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsHidden;
    parameters.addParameter(STR16("MPE"), nullptr, 1, 0, kReported, MpeOutputId::On);
    parameters.addParameter(STR16("MPE Bend Range"), STR16("st"), 0, rangeToNormalized(mpe_.perNoteBendRange),
                            kReported, MpeOutputId::PerNoteBendRange);
  }
  rescanPresets();  // fills the program list too
  return kResultOk;
}

void Controller::addMeterParameters() {
  // Read-only and not automatable: the processor's output, shown by the host and the editor.
  constexpr int32 kFlags = Vst::ParameterInfo::kIsReadOnly;
  parameters.addParameter(new Vst::RangeParameter(STR16("Voices"), MeterId::Voices, STR16(""), 0, kVoiceCount,
                                                  0, kVoiceCount, kFlags, Vst::kRootUnitId, STR16("Voices")));
  auto* load = new Vst::RangeParameter(STR16("Audio Load"), MeterId::Load, STR16("%"), 0, 100, 0, 0, kFlags,
                                       Vst::kRootUnitId, STR16("Load"));
  load->setPrecision(0);
  parameters.addParameter(load);
  parameters.addParameter(new Vst::RangeParameter(STR16("Voice Steals"), MeterId::Steals, STR16(""), 0,
                                                  kStealsWrap - 1, 0, kStealsWrap - 1, kFlags,
                                                  Vst::kRootUnitId, STR16("Steals")));
}

tresult PLUGIN_API Controller::setComponentState(IBStream* state) {
  if (state == nullptr) return kResultFalse;
  ComponentStateValues decoded;
  const bool complete = readComponentState(state, decoded);
  for (int32_t id = 0; id < kParamCount; ++id)
    if (decoded.present[id]) setParamNormalized(static_cast<ParamID>(id), decoded.values[id]);
  if (programEditsPending_) resendOverProgramEdits();
  if (!complete) return kResultFalse;
  // The MPE part after the tuning part (or after the entries), for the editor's switch.
  int64 afterEntries = 0;
  state->tell(&afterEntries);
  TuningSource tuning;
  const TuningStateRead tuningRead = readTuningState(state, tuning);
  if (tuningRead == TuningStateRead::Absent) state->seek(afterEntries, IBStream::kIBSeekSet, nullptr);
  if (tuningRead != TuningStateRead::Damaged) tuning_ = tuning;
  MpeSetting mpe;
  readMpeState(state, mpe);
  mpe_ = mpe;
  return kResultOk;
}

bool Controller::setMpeSetting(const MpeSetting& setting) {
  if (!(setting.perNoteBendRange >= 0.0 && setting.perNoteBendRange <= MpeSetting::kMaxPerNoteBendRange))
    return false;
  mpe_ = setting;
  if (settingsSink_) {
    settingsSink_->mpeChanged(setting);
    return true;
  }
  IPtr<Vst::IMessage> message = owned(allocateMessage());
  if (message && writeMpeMessage(message, setting)) sendMessage(message);
  return true;
}

bool Controller::setTuning(const TuningSource& tuning, std::string& error) {
  TuningTable table;
  if (!buildTuning(tuning, table, error)) return false;
  tuning_ = tuning;
  if (settingsSink_) {
    settingsSink_->tuningChanged(tuning);
    return true;
  }
  IPtr<Vst::IMessage> message = owned(allocateMessage());
  if (message && writeTuningMessage(message, tuning)) sendMessage(message);
  return true;
}

std::vector<std::string> Controller::tuningNames() {
  tuningFiles_ = tuningFiles(tuningsFolder());
  std::vector<std::string> names{kStandardTuningName};
  for (const TuningFile& file : tuningFiles_) names.push_back(file.name);
  return names;
}

bool Controller::chooseTuning(int32_t index, std::string& message) {
  if (index == 0) return setTuning({}, message);
  if (index < 1 || static_cast<size_t>(index) > tuningFiles_.size()) return false;
  TuningSource tuning;
  if (!readTuningFile(tuningFiles_[static_cast<size_t>(index - 1)], tuning, message)) return false;
  return setTuning(tuning, message);
}

int32 PLUGIN_API Controller::getNoteExpressionCount(int32 busIndex, int16 channel) {
  return busIndex == 0 && channel >= 0 && channel < 16 ? kNoteExpressionCount : 0;
}

tresult PLUGIN_API Controller::getNoteExpressionInfo(int32 busIndex, int16 channel, int32 noteExpressionIndex,
                                                     Vst::NoteExpressionTypeInfo& info) {
  if (getNoteExpressionCount(busIndex, channel) == 0) return kInvalidArgument;
  return noteExpressionInfo(noteExpressionIndex, info) ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API Controller::getNoteExpressionStringByValue(int32 busIndex, int16 channel,
                                                              Vst::NoteExpressionTypeID id,
                                                              Vst::NoteExpressionValue valueNormalized,
                                                              Vst::String128 string) {
  if (string == nullptr || getNoteExpressionCount(busIndex, channel) == 0) return kInvalidArgument;
  const std::optional<std::string> text = noteExpressionText(id, valueNormalized);
  if (!text) return kResultFalse;
  size_t i = 0;
  for (; i < text->size() && i < 127; ++i) string[i] = static_cast<char16>((*text)[i]);
  string[i] = 0;
  return kResultOk;
}

tresult PLUGIN_API Controller::getNoteExpressionValueByString(int32 busIndex, int16 channel,
                                                              Vst::NoteExpressionTypeID id,
                                                              const Vst::TChar* string,
                                                              Vst::NoteExpressionValue& valueNormalized) {
  if (string == nullptr || getNoteExpressionCount(busIndex, channel) == 0) return kInvalidArgument;
  std::string narrow;
  for (size_t i = 0; i < 127 && string[i] != 0; ++i)
    narrow.push_back(string[i] < 0x80 ? static_cast<char>(string[i]) : '?');
  const std::optional<double> value = noteExpressionValue(id, narrow);
  if (!value) return kResultFalse;
  valueNormalized = *value;
  return kResultOk;
}

tresult PLUGIN_API Controller::getState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  IBStreamer streamer(state, kLittleEndian);
  const std::string& name = presets_.currentName();
  const auto length = static_cast<int32>(name.size());
  if (!streamer.writeInt32(length)) return kResultFalse;
  if (length != 0 && streamer.writeRaw(name.data(), length) != length) return kResultFalse;
  // The editor's page follows the name (a state written before it ends after the name),
  // then the tagged blocks (A/B, written only once it was used).
  if (!streamer.writeInt32(editorPage_)) return kResultFalse;
  if (!writeCompareState(streamer, slots_)) return kResultFalse;
  return kResultOk;
}

tresult PLUGIN_API Controller::setState(IBStream* state) {
  // A damaged or foreign state changes nothing and is no error: the sound comes from the
  // component state, this only names the preset.
  if (state == nullptr) return kResultOk;
  IBStreamer streamer(state, kLittleEndian);
  int32 length = 0;
  if (!streamer.readInt32(length) || static_cast<uint32>(length) > kMaxStateNameBytes) return kResultOk;
  std::string name(static_cast<size_t>(length), '\0');
  if (length != 0 && streamer.readRaw(name.data(), length) != length) return kResultOk;

  presets_.selectByName(std::move(name));
  // What follows the name is optional. An older state ends after the name and keeps the
  // page as it is; one from before A/B shows A, with B the same.
  int32 page = 0;
  if (streamer.readInt32(page)) setEditorPage(page);
  readCompareState(streamer, slots_);
  // The restored sound is the host's, not a step of the editor's.
  history_.clear();
  notifyPresetsChanged();
  notifyHistoryChanged();
  return kResultOk;
}

void Controller::setEditorPage(int32_t page) {
  if (page >= 0 && page < kEditorPageCount) editorPage_ = page;
}

tresult PLUGIN_API Controller::setParamNormalized(ParamID tag, Vst::ParamValue value) {
  if (tag == kProgramParamId) return selectProgram(value);
  if (isMpeOutputId(static_cast<int32_t>(tag))) {
    // The processor's report of what it plays (a zone message, an RPN 0): the editor's
    // switch shows it; nothing goes back to the processor, which already plays it.
    const tresult result = EditControllerEx1::setParamNormalized(tag, value);
    if (result != kResultOk || std::isnan(value)) return result;
    if (tag == MpeOutputId::On)
      mpe_.on = value >= 0.5;
    else
      mpe_.perNoteBendRange = std::round(rangeFromNormalized(value) * 1000.0) / 1000.0;
    return result;
  }
  const tresult result = EditControllerEx1::setParamNormalized(tag, value);
  if (result == kResultOk) {
    // By index: a listener may not add or remove listeners while it is told.
    const auto id = static_cast<int32_t>(tag);
    if (isMeterId(id)) {
      for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->meterChanged();
    } else {
      for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->parameterChanged(id);
    }
  }
  return result;
}

tresult PLUGIN_API Controller::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info) {
  if (paramIndex < 0 || paramIndex >= parameters.getParameterCount()) return kResultFalse;
  return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API Controller::getUnitInfo(int32 unitIndex, Vst::UnitInfo& info) {
  if (unitIndex < 0 || unitIndex >= getUnitCount()) return kResultFalse;
  return EditControllerEx1::getUnitInfo(unitIndex, info);
}

IPlugView* PLUGIN_API Controller::createView(FIDString name) {
  if (!name || !viewCreator_ || std::strcmp(name, Vst::ViewType::kEditor) != 0) return nullptr;
  try {
    return viewCreator_(*this);
  } catch (...) {
    return nullptr;  // out of memory: the host shows its generic controls
  }
}

tresult PLUGIN_API Controller::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                           Vst::CtrlNumber midiControllerNumber,
                                                           ParamID& id) {
  if (busIndex != 0 || channel < 0 || channel >= midiChannelParams::kChannels) return kResultFalse;
  using midiChannelParams::idOf;
  using midiChannelParams::Kind;
  // Channels 2..16 have bend, pressure and slide of their own (the processor makes them
  // the global bend without MPE); every channel's RPN messages carry the MPE zone's
  // configuration (channel 1) and the bend ranges.
  switch (midiControllerNumber) {
    case kRpnMsbController:
      id = idOf(Kind::kRpnMsb, channel);
      return kResultOk;
    case kRpnLsbController:
      id = idOf(Kind::kRpnLsb, channel);
      return kResultOk;
    case kDataEntryController:
      id = idOf(Kind::kDataEntry, channel);
      return kResultOk;
    default:
      break;
  }
  if (channel > 0) {
    switch (midiControllerNumber) {
      case Vst::kPitchBend:
        id = idOf(Kind::kBend, channel);
        return kResultOk;
      case Vst::kAfterTouch:
        id = idOf(Kind::kPressure, channel);
        return kResultOk;
      case kSlideController:
        id = idOf(Kind::kSlide, channel);
        return kResultOk;
      default:
        break;
    }
  }
  switch (midiControllerNumber) {
    case Vst::kCtrlModWheel:
      id = ParamId::ModWheel;
      return kResultOk;
    case Vst::kCtrlSustainOnOff:
      id = ParamId::SustainPedal;
      return kResultOk;
    case Vst::kPitchBend:
      id = ParamId::PitchBend;
      return kResultOk;
    default:
      return kResultFalse;
  }
}

bool Controller::isParameter(int32_t id) const {
  return id >= 0 && id < kParamCount;
}

void Controller::beginGesture(int32_t id) {
  if (!isParameter(id)) return;
  history_.beginStep();
  beginEdit(static_cast<ParamID>(id));
}

void Controller::performGesture(int32_t id, double normalized) {
  if (!isParameter(id)) return;
  const auto param = static_cast<ParamID>(id);
  // Performance controls (the wheel, the pedal) are playing, not editing.
  if (!paramSpec(id).performance) history_.record(id, getParamNormalized(param), normalized);
  setParamNormalized(param, normalized);
  performEdit(param, normalized);
  if (!history_.stepOpen()) notifyHistoryChanged();
}

void Controller::endGesture(int32_t id) {
  if (!isParameter(id)) return;
  endEdit(static_cast<ParamID>(id));
  history_.endStep();
  if (!history_.stepOpen()) notifyHistoryChanged();
}

bool Controller::parameterFromText(int32_t id, std::string_view text, double& normalized) const {
  if (!isParameter(id)) return false;
  // The SDK's string is UTF-16; the parameter keeps the low byte of each unit.
  Vst::String128 wide{};
  const size_t n = std::min(text.size(), static_cast<size_t>(127));
  for (size_t i = 0; i < n; ++i) wide[i] = static_cast<Vst::TChar>(static_cast<unsigned char>(text[i]));
  Vst::ParamValue value = 0;
  if (const_cast<Controller*>(this)->getParamValueByString(static_cast<ParamID>(id), wide, value) !=
      kResultOk)
    return false;
  normalized = value;
  return true;
}

double Controller::parameterValue(int32_t id) const {
  if (!isParameter(id)) return 0;
  // The base's getter is not const; reading a value changes nothing.
  return const_cast<Controller*>(this)->getParamNormalized(static_cast<ParamID>(id));
}

EngineMeterFigures Controller::engineMeter() const {
  auto* self = const_cast<Controller*>(this);  // the base's getter is not const
  EngineMeterFigures figures;
  figures.voices = voicesFromNormalized(self->getParamNormalized(MeterId::Voices));
  figures.load = self->getParamNormalized(MeterId::Load);
  figures.steals = stealsFromNormalized(self->getParamNormalized(MeterId::Steals));
  return figures;
}

std::string Controller::parameterText(int32_t id, double normalized) const {
  if (!isParameter(id)) return {};
  Vst::String128 text{};
  if (const_cast<Controller*>(this)->getParamStringByValue(static_cast<ParamID>(id), normalized, text) !=
      kResultOk)
    return {};
  // The texts are ASCII: keep the low byte of each unit.
  std::string narrow;
  for (size_t i = 0; i < 128 && text[i] != 0 && narrow.size() < 63; ++i)
    narrow.push_back(static_cast<char>(text[i] & 0xff));
  return narrow;
}

void Controller::addListener(Listener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void Controller::removeListener(Listener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

tresult Controller::selectProgram(Vst::ParamValue value) {
  const tresult result = EditControllerEx1::setParamNormalized(kProgramParamId, value);
  if (result != kResultOk || !programs_ || followingPresets_) return result;
  // A program change (from the host's program menu or a MIDI program change) loads the
  // entry of that number; the same program again changes nothing, so a host that sends
  // the value back with a restored project does not undo the restored sound.
  const int32_t program = programs_->programOf(value);
  if (program == presets_.currentIndex()) return result;
  loadPreset(program);
  if (presets_.currentIndex() == program) {
    programEdits_ = currentValues();
    programEditsPending_ = true;
  }
  return result;
}

// Hosts restore a plug-in in either order. State, then program: the restored controller
// state names the preset, so the program change is the same program and changes nothing.
// Program, then state (the host sets its saved "last preset" first): the preset's edits
// are already in the host's queue for the processor and on its controls, and would land
// after the restored state; sending the restored values again puts them last.
void Controller::resendOverProgramEdits() {
  programEditsPending_ = false;
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;
    const auto id = static_cast<ParamID>(spec.id);
    const double value = getParamNormalized(id);
    if (value == programEdits_[static_cast<size_t>(spec.id)]) continue;
    beginEdit(id);
    performEdit(id, value);
    endEdit(id);
  }
}

void Controller::syncPrograms() {
  if (!programs_) return;
  const int32 countBefore = programs_->getCount();
  followingPresets_ = true;
  if (programs_->setEntries(presets_.entries())) {
    if (componentHandler) {
      if (FUnknownPtr<Vst::IUnitHandler> units(componentHandler); units)
        units->notifyProgramListChange(kPresetProgramListId, -1);
      if (programs_->getCount() != countBefore) componentHandler->restartComponent(Vst::kParamTitlesChanged);
    }
  }
  // The program parameter shows the selected entry (left as it is with none selected).
  if (presets_.currentIndex() >= 0)
    EditControllerEx1::setParamNormalized(kProgramParamId, programs_->normalizedOf(presets_.currentIndex()));
  followingPresets_ = false;
}

void Controller::notifyPresetsChanged() {
  syncPrograms();
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->presetsChanged();
}

void Controller::rescanPresets() {
  presets_.rescan();
  notifyPresetsChanged();
}

void Controller::loadPreset(int32_t index) {
  NormalizedValues values{};
  if (!presets_.readSound(index, values)) return;
  // The list's entry is read before the edits: they call out to the host, which must not
  // be able to pull the list from under us.
  std::string name = presets_.entries()[static_cast<size_t>(index)].name;
  playSound(values, index, std::move(name));
}

NormalizedValues Controller::currentValues() const {
  NormalizedValues values{};
  for (const ParamSpec& spec : kParamSpecs) values[static_cast<size_t>(spec.id)] = parameterValue(spec.id);
  return values;
}

void Controller::playSound(const NormalizedValues& values, int32_t index, std::string name) {
  // Each value goes out as a complete edit so the host passes it on to the processor.
  history_.beginStep();
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;
    const auto id = static_cast<ParamID>(spec.id);
    const double value = values[static_cast<size_t>(spec.id)];
    history_.record(spec.id, getParamNormalized(id), value);
    setParamNormalized(id, value);
    beginEdit(id);
    performEdit(id, value);
    endEdit(id);
  }
  history_.endStep();
  if (index >= 0)
    presets_.setCurrent(index, std::move(name));
  else
    presets_.selectByName(std::move(name));
  notifyPresetsChanged();
  notifyHistoryChanged();
}

void Controller::applyStep(const EditHistory::Step& step, bool backwards) {
  const auto send = [this](const EditHistory::Change& change, double value) {
    const auto id = static_cast<ParamID>(change.id);
    setParamNormalized(id, value);
    beginEdit(id);
    performEdit(id, value);
    endEdit(id);
  };
  if (backwards) {
    for (auto it = step.rbegin(); it != step.rend(); ++it) send(*it, it->before);
  } else {
    for (const auto& change : step) send(change, change.after);
  }
  notifyHistoryChanged();
}

void Controller::undo() {
  applyStep(history_.takeUndo(), true);
}

void Controller::redo() {
  applyStep(history_.takeRedo(), false);
}

void Controller::switchSlots() {
  if (history_.stepOpen()) return;  // not in the middle of a drag
  CompareSlots::Sound next = slots_.switchSlots({currentValues(), presets_.currentName()});
  playSound(next.values, -1, std::move(next.name));
}

void Controller::copyAToB() {
  if (history_.stepOpen()) return;
  if (auto a = slots_.copyAToB({currentValues(), presets_.currentName()}))
    playSound(a->values, -1, std::move(a->name));
  else
    notifyHistoryChanged();
}

std::string Controller::soundText() const {
  return writePresetText(presets_.currentName(), currentValues());
}

bool Controller::loadSoundText(std::string_view text) {
  if (history_.stepOpen()) return false;
  std::optional<SoundText> sound = readSoundText(text);
  if (!sound) return false;
  playSound(sound->values, -1, std::move(sound->name));
  return true;
}

void Controller::notifyHistoryChanged() {
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->historyChanged();
}

bool Controller::savePreset(std::string_view typedName, const PresetDetails& details, std::string& message) {
  NormalizedValues values{};
  for (const ParamSpec& spec : kParamSpecs) {
    values[static_cast<size_t>(spec.id)] = getParamNormalized(static_cast<ParamID>(spec.id));
  }
  const bool saved = presets_.save(typedName, values, message, details);
  if (saved) notifyPresetsChanged();
  return saved;
}

bool Controller::renamePreset(int32_t index, std::string_view typedName, std::string& message) {
  const bool renamed = presets_.rename(index, typedName, message);
  if (renamed) notifyPresetsChanged();
  return renamed;
}

bool Controller::deletePreset(int32_t index, std::string& message) {
  const bool deleted = presets_.remove(index, message);
  if (deleted) notifyPresetsChanged();
  return deleted;
}

}  // namespace Tindral
