// EditorHost: everything the editor asks of whatever it edits, in a handful of calls that
// name no plug-in format: an edit as one gesture, a parameter's value and its text, the
// preset list with load and save, and notices of what changed. The VST 3 controller
// implements it (plugin/controller.h); another format's glue implements it the same way.
//
// Every call is made on the user-interface thread, and every notice arrives on it; none
// may be made from the audio thread. Ids are parameter ids, 0 <= id < kParamCount.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presets/preset_library.h"

namespace Tindral {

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

  // The presets to choose from, the selected one (-1 for none) and the sound's name.
  virtual const std::vector<PresetEntry>& presetEntries() const = 0;
  virtual int32_t currentPreset() const = 0;
  virtual const std::string& currentPresetName() const = 0;
  // Reads the list again from the presets folder; the selection stays.
  virtual void rescanPresets() = 0;
  // Applies entry index's sound as edits and selects it; an index outside the list does
  // nothing.
  virtual void loadPreset(int32_t index) = 0;
  // Saves the current sound under the typed name; message is what the user is told.
  virtual bool savePreset(std::string_view typedName, std::string& message) = 0;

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

}  // namespace Tindral
