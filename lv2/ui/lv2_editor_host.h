// Lv2EditorHost: the editor's host (editor/editor_host.h) inside an LV2 UI. The UI speaks to
// the plug-in only through the host: an edit is written to its control port (a plain value,
// the float protocol) inside the host's touch gesture where the host offers one, and the
// host's port events (its automation, its presets, the plug-in's own state) become the
// values the editor shows. The preset list is the one every product shares (factory presets,
// then the user's files in the presets folder); loading one writes each port as an edit.
// The playing settings (MPE, the per-note bend range, the tuning) are the plug-in's: the
// switch and the lists send patch messages to its atom input, and what it plays comes back
// on its notify port (lv2/playing_messages.h). So does the sound's name: the editor sends
// each name it gives the sound, and the DSP's word (a restore, a reopened session) names the
// preset bar (lv2/preset_name_message.h). A host that gives no URID map leaves all of them
// to the editor.
//
// Everything runs on the host's UI thread: the calls from the editor, portEvent from the
// host, and the write and touch callbacks out to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <lv2/atom/forge.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <memory>

#include "editor/editor_host.h"
#include "lv2/playing_messages.h"
#include "lv2/preset_name_message.h"
#include "model/params.h"
#include "presets/compare_slots.h"
#include "presets/edit_history.h"
#include "presets/preset_list.h"
#include "presets/tuning_library.h"

namespace Tindral::lv2 {

class Lv2EditorHost : public EditorHost {
 public:
  // write and controller are the host's (write must not be null); touch is the host's
  // ui:touch feature or null. The values start at the table's defaults until the host's
  // port events arrive; the preset list is read from the folder at once. map is the
  // host's urid:map or null; without it the sound's name stays the editor's own and the
  // playing settings stay as they are.
  Lv2EditorHost(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
                const LV2_URID_Map* map = nullptr);

  // The host's port_event. A float event (format 0) on a control port sets its parameter
  // and tells the listeners; an atom (atom:eventTransfer) on the notify port is the DSP's
  // word: a patch:Set of the name names the sound, the others are the playing settings;
  // anything else, an unknown port or a short buffer, is ignored.
  void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
  // Asks the DSP for what it keeps beyond the ports, the sound's name and the playing
  // settings, with one patch:Get; the answers come as port events. The editor sends it as
  // it opens.
  void requestDspState();

  // EditorHost
  void beginGesture(int32_t id) override;
  void performGesture(int32_t id, double normalized) override;
  void endGesture(int32_t id) override;
  double parameterValue(int32_t id) const override;
  std::string parameterText(int32_t id, double normalized) const override;
  // The page lives as long as the UI's host object (the plug-in's window session).
  int32_t editorPage() const override { return editorPage_; }
  void setEditorPage(int32_t page) override {
    if (page >= 0 && page < 4) editorPage_ = page;
  }
  const std::vector<PresetEntry>& presetEntries() const override { return presets_.entries(); }
  int32_t currentPreset() const override { return presets_.currentIndex(); }
  const std::string& currentPresetName() const override { return presets_.currentName(); }
  void rescanPresets() override;
  void loadPreset(int32_t index) override;
  using EditorHost::savePreset;
  bool savePreset(std::string_view typedName, const PresetDetails& details, std::string& message) override;
  bool renamePreset(int32_t index, std::string_view typedName, std::string& message) override;
  bool deletePreset(int32_t index, std::string& message) override;
  // Undo, redo and A/B as the VST 3 controller does them, each value a touch gesture. The
  // history and the slots live as long as the UI: the LV2 plug-in's state keeps neither.
  bool canUndo() const override { return history_.canUndo(); }
  bool canRedo() const override { return history_.canRedo(); }
  void undo() override;
  void redo() override;
  int32_t shownSlot() const override { return slots_.shown(); }
  void switchSlots() override;
  void copyAToB() override;
  std::string soundText() const override;
  bool loadSoundText(std::string_view text) override;
  bool mpeOn() const override { return mpeOn_; }
  void setMpeOn(bool on) override;
  double perNoteBendRange() const override { return range_; }
  void setPerNoteBendRange(double semitones) override;
  std::vector<std::string> tuningNames() override;
  std::string currentTuningName() const override { return tuningName_; }
  // Reads the file here, so a refused one says why at once; the plug-in reads it again
  // (its worker) and tells the name it plays.
  bool chooseTuning(int32_t index, std::string& message) override;
  void addListener(Listener* listener) override;
  void removeListener(Listener* listener) override;

 private:
  // Forges one message with `make` and writes it to the plug-in's atom input.
  template <typename Make>
  void sendMessage(Make&& make);
  void playingEvent(uint32_t bufferSize, const void* buffer);

  // Plays values (performance controls excepted) as one undo step and names the sound.
  void playSound(const NormalizedValues& values, int32_t index, std::string name);
  void applyStep(const EditHistory::Step& step, bool backwards);
  void notifyHistory();
  // Stores the value, writes it to its port (performance controls have none) and tells
  // the listeners.
  void setAndWrite(int32_t id, double normalized);
  void touch(int32_t id, bool grabbed);
  void notifyParameter(int32_t id);
  void notifyPresets();
  // The current name to the DSP, as a patch:Set on its atom input.
  void sendPresetName();

  LV2UI_Write_Function write_;
  LV2UI_Controller controller_;
  const LV2UI_Touch* touch_;
  NormalizedValues values_{};
  // What each parameter's port was last written or told, so the host echoing an edit back
  // as its float does not round the exact value the editor holds.
  std::array<float, kParamCount> portValues_{};
  PresetList presets_;
  std::vector<Listener*> listeners_;
  EditHistory history_;
  CompareSlots slots_;
  int32_t editorPage_ = 0;

  std::unique_ptr<PlayingUrids> playing_;  // null without a URID map: no messages
  PresetNameUrids nameUrids_{};
  LV2_Atom_Forge forge_{};
  bool mpeOn_ = false;
  double range_ = 48.0;
  std::string tuningName_ = kStandardTuningName;
  std::vector<TuningFile> tuningFiles_;  // as the last tuningNames() listed them
};

}  // namespace Tindral::lv2
