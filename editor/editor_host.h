// EditorHost: everything the editor asks of whatever it edits, in a handful of calls that
// name no plug-in format: an edit as one gesture, a parameter's value and its text, the
// preset list with load and save, and notices of what changed. The VST 3 controller
// implements it (plugin/controller.h); another format's glue implements it the same way.
//
// Every call is made on the user-interface thread, and every notice arrives on it; none
// may be made from the audio thread. Ids are parameter ids, 0 <= id < kParamCount.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/params.h"
#include "presets/preset_details.h"
#include "presets/preset_library.h"

namespace Tindral {

// What the engine does, as its meters show it.
struct EngineMeterFigures {
  int32_t voices = 0;   // sounding now, 0..16
  double load = 0.0;    // share of the audio blocks' real time spent rendering, smoothed, 0..1
  uint32_t steals = 0;  // a count of voice steals that wraps: a change means a note was cut
};

class EditorHost {
 public:
  // Told of changes made by anyone (the host's automation, a restored state, a preset
  // load, the editor's own edits), so an editor repaints only what changed.
  class Listener {
   public:
    virtual ~Listener() = default;
    // Parameter id holds a new value (it may equal the old one).
    virtual void parameterChanged(int32_t id) = 0;
    // The preset list, the selected entry or the current name changed.
    virtual void presetsChanged() = 0;
    // The engine's meters (engineMeter) hold new figures; they may equal the old ones.
    virtual void meterChanged() {}
    // What undo, redo or the A/B switch can do, or the shown slot, changed.
    virtual void historyChanged() {}
  };

  virtual ~EditorHost() = default;

  // One edit gesture (a drag, a click, a wheel turn) of one parameter: begin once, perform
  // each new value, end once. The host applies every performed value at once and passes
  // it on to the sound; a perform outside a gesture is allowed and stands alone.
  virtual void beginGesture(int32_t id) = 0;
  virtual void performGesture(int32_t id, double normalized) = 0;
  virtual void endGesture(int32_t id) = 0;

  // The normalized value (0..1) a parameter holds now.
  virtual double parameterValue(int32_t id) const = 0;
  // The text a normalized value of the parameter is shown as, with its unit.
  virtual std::string parameterText(int32_t id, double normalized) const = 0;
  // Reads text typed for the parameter as the host reads its own typed values ("250 ms",
  // "2.5k", "50", a choice's exact label); false when it does not parse, and then
  // normalized is untouched. By default the parameter's own text rule.
  virtual bool parameterFromText(int32_t id, std::string_view text, double& normalized) const;

  // The editor's page (0 OSC .. 3 GLOBAL) it was last showing, kept for its next opening;
  // by default nothing is kept and every opening shows the first page.
  virtual int32_t editorPage() const { return 0; }
  virtual void setEditorPage(int32_t page) { (void)page; }

  // Whether the host reports the engine's meters, and the figures as last reported; a
  // host that has none reports an idle engine, and the editor shows no meter.
  virtual bool reportsEngineMeter() const { return false; }
  virtual EngineMeterFigures engineMeter() const { return {}; }

  // The presets to choose from, the selected one (-1 for none) and the sound's name.
  virtual const std::vector<PresetEntry>& presetEntries() const = 0;
  virtual int32_t currentPreset() const = 0;
  virtual const std::string& currentPresetName() const = 0;
  // Reads the list again from the presets folder; the selection stays.
  virtual void rescanPresets() = 0;
  // Applies entry index's sound as edits and selects it; an index outside the list does
  // nothing.
  virtual void loadPreset(int32_t index) = 0;
  // Saves the current sound under the typed name with the preset's details, replacing a
  // user preset of that name (the editor asks the user before); message is what the user
  // is told.
  virtual bool savePreset(std::string_view typedName, const PresetDetails& details, std::string& message) = 0;
  bool savePreset(std::string_view typedName, std::string& message) {
    return savePreset(typedName, {}, message);
  }
  // Renames user entry index (a taken name is refused) or moves its file to the desktop's
  // trash; the selection follows the entries. message is what the user is told.
  virtual bool renamePreset(int32_t index, std::string_view typedName, std::string& message) = 0;
  virtual bool deletePreset(int32_t index, std::string& message) = 0;

  // Undo and redo of the editor's own steps: each gesture (begin to end), preset load,
  // paste and A/B switch is one step. Undoing or redoing sends the step's values to the
  // host as edits; changes the host makes itself are no step. A host without a history
  // keeps these defaults.
  virtual bool canUndo() const { return false; }
  virtual bool canRedo() const { return false; }
  virtual void undo() {}
  virtual void redo() {}

  // A/B comparison: the shown slot (0 A, 1 B); switching plays the other slot's sound as
  // edits, as a preset load does; copyAToB gives B the sound of A.
  virtual int32_t shownSlot() const { return 0; }
  virtual void switchSlots() {}
  virtual void copyAToB() {}

  // The current sound as preset text, and preset text played as one step (false, and
  // nothing changed, for text that names no parameter).
  virtual std::string soundText() const { return {}; }
  virtual bool loadSoundText(std::string_view /*text*/) { return false; }

  // The instance's playing settings, which belong to the instance, not to the sound: MPE
  // (on or off, the per-note bend range) and the tuning. A host without them keeps these
  // defaults, and the editor shows them unchanged.
  virtual bool mpeOn() const { return false; }
  virtual void setMpeOn(bool /*on*/) {}
  virtual double perNoteBendRange() const { return 48.0; }
  virtual void setPerNoteBendRange(double /*semitones*/) {}
  // The tunings to choose from, the standard tuning first, read afresh from the tunings
  // folder; the name of the tuning in use.
  virtual std::vector<std::string> tuningNames() { return {}; }
  virtual std::string currentTuningName() const { return {}; }
  // Makes entry `index` of the last tuningNames() the instance's tuning; false, with what
  // the user is told and the tuning unchanged, when its file is refused.
  virtual bool chooseTuning(int32_t /*index*/, std::string& /*message*/) { return false; }

  // Listeners are not owned; each is removed before it goes. Adding one twice adds it once.
  virtual void addListener(Listener* listener) = 0;
  virtual void removeListener(Listener* listener) = 0;
};

inline bool EditorHost::parameterFromText(int32_t id, std::string_view text, double& normalized) const {
  if (id < 0 || id >= kParamCount) return false;
  const std::optional<double> value = parseParamText(paramSpec(id), text);
  if (!value) return false;
  normalized = *value;
  return true;
}

}  // namespace Tindral
