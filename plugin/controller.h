// The edit controller: publishes the 72 parameters and the three read-only meters
// (plugin/meter_params.h) to the host, maps the performance
// controllers to MIDI, restores values from the processor's state, keeps the preset list
// and the current preset's name, and is the editor's host (editor/editor_host.h): the
// editor's gestures become the host's begin / perform / end edits, and every value the
// controller is given is announced to the editor's listeners. Every operation runs on the
// user-interface thread (the host's, or the standalone program's window thread); none
// takes a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_host.h"
#include "plugin/mpe_setting.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstnoteexpression.h"
#include "presets/compare_slots.h"
#include "presets/edit_history.h"
#include "presets/preset_list.h"
#include "presets/tuning_library.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace Tindral {

class PresetProgramList;

class Controller : public Steinberg::Vst::EditControllerEx1,
                   public Steinberg::Vst::IMidiMapping,
                   public Steinberg::Vst::INoteExpressionController,
                   public EditorHost {
 public:
  // Makes the editor for this controller. The controller stays headless: whoever composes
  // the product (the VST 3 module, the standalone program) links the editor and hands the
  // controller this function, with what that product gives the editor; without one
  // createView returns no view.
  using ViewCreator = std::function<Steinberg::IPlugView*(Controller& controller)>;

  Controller() = default;
  explicit Controller(ViewCreator viewCreator) : viewCreator_(std::move(viewCreator)) {}
  void setViewCreator(ViewCreator creator) { viewCreator_ = std::move(creator); }

  // --- IPluginBase
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;

  // --- IEditController
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
  // Names the sound; the selection follows the name (PresetList::selectByName).
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  // Sets the value and tells the editor's listeners.
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                   Steinberg::Vst::ParamValue value) override;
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

  // --- INoteExpressionController: volume, pan, tuning and brightness on every channel of
  // the event bus (note_expressions.h).
  Steinberg::int32 PLUGIN_API getNoteExpressionCount(Steinberg::int32 busIndex,
                                                     Steinberg::int16 channel) override;
  Steinberg::tresult PLUGIN_API getNoteExpressionInfo(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                      Steinberg::int32 noteExpressionIndex,
                                                      Steinberg::Vst::NoteExpressionTypeInfo& info) override;
  Steinberg::tresult PLUGIN_API getNoteExpressionStringByValue(
      Steinberg::int32 busIndex, Steinberg::int16 channel, Steinberg::Vst::NoteExpressionTypeID id,
      Steinberg::Vst::NoteExpressionValue valueNormalized, Steinberg::Vst::String128 string) override;
  Steinberg::tresult PLUGIN_API getNoteExpressionValueByString(
      Steinberg::int32 busIndex, Steinberg::int16 channel, Steinberg::Vst::NoteExpressionTypeID id,
      const Steinberg::Vst::TChar* string, Steinberg::Vst::NoteExpressionValue& valueNormalized) override;

  // The instance's MPE setting: sent to the processor ("TindralMpe") and kept here for the
  // editor; restored from the component state. A range outside 0..96 is refused.
  bool setMpeSetting(const MpeSetting& setting);
  const MpeSetting& mpeSetting() const { return mpe_; }
  // The instance's tuning, sent to the processor ("TindralTuning"); false with the reason
  // and nothing changed when its texts are refused. Restored from the component state.
  bool setTuning(const TuningSource& tuning, std::string& error);
  const TuningSource& tuning() const { return tuning_; }

  // Where the playing settings go instead of the processor: the standalone program, whose
  // engine is its own, takes them. Called on the user-interface thread after each change.
  struct SettingsSink {
    virtual ~SettingsSink() = default;
    virtual void mpeChanged(const MpeSetting& setting) = 0;
    virtual void tuningChanged(const TuningSource& tuning) = 0;
  };
  void setSettingsSink(SettingsSink* sink) { settingsSink_ = sink; }

  // --- EditorHost: the gesture reaches the component handler (the host) as one
  // beginEdit, a performEdit per value (each value also set here first), one endEdit.
  // Ids that are no parameter of the table are ignored.
  void beginGesture(int32_t id) override;
  void performGesture(int32_t id, double normalized) override;
  void endGesture(int32_t id) override;
  double parameterValue(int32_t id) const override;
  // The meters as the host last delivered them from the processor (plugin/meter_params.h).
  bool reportsEngineMeter() const override { return true; }
  EngineMeterFigures engineMeter() const override;
  // The parameter's own text (getParamStringByValue), narrowed: the texts are ASCII.
  std::string parameterText(int32_t id, double normalized) const override;
  // Through the parameter's fromString (getParamValueByString), as the host's typed text.
  bool parameterFromText(int32_t id, std::string_view text, double& normalized) const override;
  // The editor's page, kept here while the window is closed and in the controller state.
  int32_t editorPage() const override { return editorPage_; }
  void setEditorPage(int32_t page) override;
  const std::vector<PresetEntry>& presetEntries() const override { return presets_.entries(); }
  int32_t currentPreset() const override { return presets_.currentIndex(); }
  const std::string& currentPresetName() const override { return presets_.currentName(); }
  // Rebuilds the list from the presets folder; the selection stays.
  void rescanPresets() override;
  // Applies the entry's sound (performance controls excepted) through edits the host sees,
  // and selects it. An index outside the list does nothing.
  void loadPreset(int32_t index) override;
  // Saves the current sound as a user file under the cleaned-up typed name, rebuilds the
  // list and selects the saved entry. The message tells the user what happened.
  // Undo and redo send the step's values as complete edits (begin, perform, end).
  bool canUndo() const override { return history_.canUndo(); }
  bool canRedo() const override { return history_.canRedo(); }
  void undo() override;
  void redo() override;
  int32_t shownSlot() const override { return slots_.shown(); }
  void switchSlots() override;
  void copyAToB() override;
  std::string soundText() const override;
  bool loadSoundText(std::string_view text) override;
  using EditorHost::savePreset;
  bool savePreset(std::string_view typedName, const PresetDetails& details, std::string& message) override;
  bool renamePreset(int32_t index, std::string_view typedName, std::string& message) override;
  bool deletePreset(int32_t index, std::string& message) override;
  bool mpeOn() const override { return mpe_.on; }
  void setMpeOn(bool on) override { setMpeSetting({on, mpe_.perNoteBendRange}); }
  double perNoteBendRange() const override { return mpe_.perNoteBendRange; }
  void setPerNoteBendRange(double semitones) override { setMpeSetting({mpe_.on, semitones}); }
  std::vector<std::string> tuningNames() override;
  std::string currentTuningName() const override { return tuning_.shownName(); }
  bool chooseTuning(int32_t index, std::string& message) override;
  void addListener(Listener* listener) override;
  void removeListener(Listener* listener) override;

  // The preset list itself, for the standalone program's app sound file and the tests.
  // Changing it directly tells no listener and leaves the host's program list as it was:
  // call notifyPresetsChanged() afterwards.
  PresetList& presets() { return presets_; }
  const PresetList& presets() const { return presets_; }
  void notifyPresetsChanged();

  OBJ_METHODS(Controller, EditControllerEx1)
  DEFINE_INTERFACES
  DEF_INTERFACE(IMidiMapping)
  DEF_INTERFACE(INoteExpressionController)
  END_DEFINE_INTERFACES(EditControllerEx1)
  REFCOUNT_METHODS(EditControllerEx1)

 private:
  bool isParameter(int32_t id) const;
  void addMeterParameters();
  NormalizedValues currentValues() const;
  // Plays values (performance controls excepted) as complete edits, as one undo step, and
  // names the sound (index -1 for a sound of no list entry).
  void playSound(const NormalizedValues& values, int32_t index, std::string name);
  // Sends each change's before (or after) value as a complete edit, recording nothing.
  void applyStep(const EditHistory::Step& step, bool backwards);
  void notifyHistoryChanged();
  // The program parameter's new value loads the preset of that number.
  Steinberg::tresult selectProgram(Steinberg::Vst::ParamValue value);
  // After a restore that followed a host's program change: sends the restored values the
  // program's edits had set otherwise, as complete edits (see setComponentState).
  void resendOverProgramEdits();
  // Brings the host's program list and program parameter in line with the preset list.
  void syncPrograms();

  ViewCreator viewCreator_;
  PresetList presets_;
  std::vector<Listener*> listeners_;
  EditHistory history_;
  CompareSlots slots_;
  PresetProgramList* programs_ = nullptr;  // owned by the base's program lists
  bool followingPresets_ = false;          // the program parameter follows, loads nothing
  // The values a host's program change last sent as edits, until the next restore.
  NormalizedValues programEdits_{};
  bool programEditsPending_ = false;
  int32_t editorPage_ = 0;
  MpeSetting mpe_;
  TuningSource tuning_;
  std::vector<TuningFile> tuningFiles_;  // as the last tuningNames() listed them
  SettingsSink* settingsSink_ = nullptr;
};

}  // namespace Tindral
