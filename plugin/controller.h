// The edit controller: publishes the 69 parameters to the host, maps the performance
// controllers to MIDI, restores values from the processor's state, keeps the preset
// library and the current preset's name. Every operation runs on the user-interface thread
// (the host's, or the standalone program's window thread); none takes a lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/preset_library.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace Tindral {

class Controller : public Steinberg::Vst::EditControllerEx1, public Steinberg::Vst::IMidiMapping {
 public:
  // Makes the editor for this controller. The controller stays headless: whoever composes
  // the product (the plug-in bundle, the standalone program) links the editor and hands the
  // controller this function; without one createView returns no view.
  using ViewCreator = Steinberg::IPlugView* (*)(Controller& controller);

  Controller() = default;
  explicit Controller(ViewCreator viewCreator) : viewCreator_(viewCreator) {}
  void setViewCreator(ViewCreator creator) { viewCreator_ = creator; }

  // --- IPluginBase
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;

  // --- IEditController
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  // "editor" (exactly) makes a new editor through the view creator; any other name none.
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
  // The base's lookups by index throw for an index out of range; no exception may reach
  // the host, so these check the range first.
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                 Steinberg::Vst::ParameterInfo& info) override;
  Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                            Steinberg::Vst::UnitInfo& info) override;

  // --- IMidiMapping
  Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex,
                                                            Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                            Steinberg::Vst::ParamID& id) override;

  // --- Preset library
  // Rebuilds the list: factory presets, then the user's files sorted by name. Leaves the
  // selection as it was, even when files appeared or vanished.
  void rescanPresets();
  // Applies the entry's sound (performance controls excepted) through edits the host sees,
  // and selects it. An index outside the list does nothing.
  void loadPreset(int32_t index);
  // Saves the current sound as a user file under the cleaned-up typed name, rebuilds the
  // list and selects the saved entry. The message tells the user what happened.
  bool savePreset(std::string_view typedName, std::string& message);

  // Index into presets of the selected entry, -1 when none is selected.
  int32_t currentPreset = 0;
  // Shown in the preset bar; kept even when no entry is selected.
  std::string currentPresetName = "Init";
  std::vector<PresetEntry> presets;

  OBJ_METHODS(Controller, EditControllerEx1)
  DEFINE_INTERFACES
  DEF_INTERFACE(IMidiMapping)
  END_DEFINE_INTERFACES(EditControllerEx1)
  REFCOUNT_METHODS(EditControllerEx1)

 private:
  ViewCreator viewCreator_ = nullptr;
};

}  // namespace Tindral
