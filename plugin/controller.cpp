// The edit controller: parameter registration, state streams, MIDI mapping, the editor's
// gestures and change notices, and the preset list's operations as edits.
#include "plugin/controller.h"

#include <algorithm>
#include <cstring>

#include "base/source/fstreamer.h"
#include "model/params.h"
#include "plugin/component_state.h"
#include "plugin/zel_parameter.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace Tindral {

using namespace Steinberg;
using Steinberg::Vst::ParamID;

namespace {

// Longer controller-state names come from a damaged stream; a preset name is at most 40.
constexpr uint32 kMaxStateNameBytes = 200;

}  // namespace

tresult PLUGIN_API Controller::initialize(FUnknown* context) {
  const tresult result = EditControllerEx1::initialize(context);
  if (result != kResultOk) return result;
  // Registered once: a second initialize without a host context must not add them again.
  if (parameters.getParameterCount() == 0) {
    for (const ParamSpec& spec : kParamSpecs) {
      auto* parameter = new ZelParameter(spec);
      parameter->setNormalized(parameter->getInfo().defaultNormalizedValue);
      parameters.addParameter(parameter);  // the container takes the reference
    }
  }
  rescanPresets();
  return kResultOk;
}

tresult PLUGIN_API Controller::setComponentState(IBStream* state) {
  if (state == nullptr) return kResultFalse;
  ComponentStateValues decoded;
  const bool complete = readComponentState(state, decoded);
  for (int32_t id = 0; id < kParamCount; ++id)
    if (decoded.present[id]) setParamNormalized(static_cast<ParamID>(id), decoded.values[id]);
  return complete ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Controller::getState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  IBStreamer streamer(state, kLittleEndian);
  const std::string& name = presets_.currentName();
  const auto length = static_cast<int32>(name.size());
  if (!streamer.writeInt32(length)) return kResultFalse;
  if (length != 0 && streamer.writeRaw(name.data(), length) != length) return kResultFalse;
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
  notifyPresetsChanged();
  return kResultOk;
}

tresult PLUGIN_API Controller::setParamNormalized(ParamID tag, Vst::ParamValue value) {
  const tresult result = EditControllerEx1::setParamNormalized(tag, value);
  if (result == kResultOk) {
    // By index: a listener may not add or remove listeners while it is told.
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->parameterChanged(static_cast<int32_t>(tag));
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

tresult PLUGIN_API Controller::getMidiControllerAssignment(int32 busIndex, int16 /*channel*/,
                                                           Vst::CtrlNumber midiControllerNumber,
                                                           ParamID& id) {
  if (busIndex != 0) return kResultFalse;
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
  if (isParameter(id)) beginEdit(static_cast<ParamID>(id));
}

void Controller::performGesture(int32_t id, double normalized) {
  if (!isParameter(id)) return;
  const auto param = static_cast<ParamID>(id);
  setParamNormalized(param, normalized);
  performEdit(param, normalized);
}

void Controller::endGesture(int32_t id) {
  if (isParameter(id)) endEdit(static_cast<ParamID>(id));
}

double Controller::parameterValue(int32_t id) const {
  if (!isParameter(id)) return 0;
  // The base's getter is not const; reading a value changes nothing.
  return const_cast<Controller*>(this)->getParamNormalized(static_cast<ParamID>(id));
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

void Controller::notifyPresetsChanged() {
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
  const std::string name = presets_.entries()[static_cast<size_t>(index)].name;

  // Each value goes out as a complete edit so the host passes it on to the processor.
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;
    const auto id = static_cast<ParamID>(spec.id);
    const double value = values[static_cast<size_t>(spec.id)];
    setParamNormalized(id, value);
    beginEdit(id);
    performEdit(id, value);
    endEdit(id);
  }
  presets_.setCurrent(index, name);
  notifyPresetsChanged();
}

bool Controller::savePreset(std::string_view typedName, std::string& message) {
  NormalizedValues values{};
  for (const ParamSpec& spec : kParamSpecs) {
    values[static_cast<size_t>(spec.id)] = getParamNormalized(static_cast<ParamID>(spec.id));
  }
  const bool saved = presets_.save(typedName, values, message);
  if (saved) notifyPresetsChanged();
  return saved;
}

}  // namespace Tindral
