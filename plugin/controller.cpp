// The edit controller: parameter registration, state streams, MIDI mapping and the
// preset library's operations.
#include "plugin/controller.h"

#include <array>
#include <cstring>

#include "base/source/fstreamer.h"
#include "model/factory_presets.h"
#include "model/params.h"
#include "model/preset_format.h"
#include "platform/folders.h"
#include "platform/safe_file.h"
#include "platform/small_file.h"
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
  // Registered once: a second initialize without a host context must not add 69 more.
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
  const auto length = static_cast<int32>(currentPresetName.size());
  if (!streamer.writeInt32(length)) return kResultFalse;
  if (length != 0 && streamer.writeRaw(currentPresetName.data(), length) != length) return kResultFalse;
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

  currentPresetName = std::move(name);
  currentPreset = -1;
  for (size_t i = 0; i < presets.size(); ++i) {
    if (presets[i].name == currentPresetName) currentPreset = static_cast<int32_t>(i);
  }
  return kResultOk;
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

void Controller::rescanPresets() {
  presets = factoryPresetEntries();
  std::vector<PresetEntry> user = userPresetEntries(presetsFolder());
  presets.insert(presets.end(), std::make_move_iterator(user.begin()), std::make_move_iterator(user.end()));
}

void Controller::loadPreset(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= presets.size()) return;
  // A copy: the edits below call out to the host, which must not be able to pull the list
  // from under us.
  const PresetEntry entry = presets[static_cast<size_t>(index)];

  std::array<double, kParamCount> values = defaultNormalizedValues();
  if (entry.factoryIndex >= 0) {
    const std::vector<FactoryPreset>& factory = factoryPresets();
    if (static_cast<size_t>(entry.factoryIndex) < factory.size()) {
      values = factoryPresetValues(factory[static_cast<size_t>(entry.factoryIndex)]);
    }
  } else {
    // A file that cannot be read, or is refused (no longer a file, grown huge), loads as
    // the defaults.
    const platform::SmallFileResult read = platform::readSmallFile(entry.path);
    if (read) readPresetText(std::string_view(read.bytes), values);
  }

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
  currentPreset = index;
  currentPresetName = entry.name;
}

bool Controller::savePreset(std::string_view typedName, std::string& message) {
  const std::string name = presetNameFromTyped(typedName);
  if (name.empty()) {
    message = "Type a name first";
    return false;
  }

  const std::filesystem::path folder = presetsFolder();
  if (const std::string problem = ensureFolder(folder); !problem.empty()) {
    message = "Couldn't save there: " + problem;
    return false;
  }

  std::array<double, kParamCount> values{};
  for (const ParamSpec& spec : kParamSpecs) {
    values[static_cast<size_t>(spec.id)] = getParamNormalized(static_cast<ParamID>(spec.id));
  }
  if (!writeFileSafely(folder / (name + kPresetExtension), writePresetText(name, values))) {
    message = "Couldn't save there";
    return false;
  }

  rescanPresets();
  for (size_t i = 0; i < presets.size(); ++i) {
    if (presets[i].factoryIndex == -1 && presets[i].name == name) currentPreset = static_cast<int32_t>(i);
  }
  currentPresetName = name;
  message = "Saved \"" + name + "\"";
  return true;
}

}  // namespace Tindral
