// The preset bar at the top of the editor: "<" and ">" step through the presets, the name
// opens the whole list grouped by category, SAVE turns the name into a text entry (OK or
// Return saves, X or Escape cancels), and a status line reports the outcome. The presets,
// loading and saving are the editor's host's; this is their user interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/controls/popup_list.h"
#include "editor/editor_host.h"
#include "ui/control.h"
#include "ui/events.h"

namespace Tindral {

class MenuButton;
class ZelButton;
namespace ui {
class CTextEdit;
class CTextLabel;
class CViewContainer;
}  // namespace ui

class PresetBar {
 public:
  // The host holds the presets; it must outlive the bar. Loads and saves show through the
  // host's notices (presetsChanged).
  explicit PresetBar(EditorHost& host);

  // Adds the bar's views to the frame (frame coordinates), reporting to listener.
  void build(ui::CViewContainer& frame, ui::IControlListener* listener);
  // The frame-wide list the preset list opens in (added after the bar, above everything).
  void setPopupList(PopupList* popup) { popup_ = popup; }
  // Forgets every view (the frame is going away) and leaves save mode.
  void clear();

  // The preset tags of editor/control_tags.h from the editor's dispatch; others are
  // ignored.
  void valueChanged(ui::CControl* control);
  // The host's list, selection or name changed: the name is drawn again.
  void presetsChanged();
  // Escape (closes the list, else leaves save mode) and Return or Enter in save mode;
  // sets consumed when it used the key.
  void onKeyboardEvent(ui::KeyboardEvent& event);

  void selectPreset(int32_t index);
  void step(int32_t direction);  // -1 for "<", +1 for ">"
  // anchor in frame coordinates; the list is rebuilt from the folder first.
  void openPresetList(const ui::CRect& anchor);
  void enterSaveMode();
  void leaveSaveMode();
  void confirmSave();

  // The list items: a header (value -1, capitals) per category, categories in the order
  // they first appear, each with all its entries (value = index into presets).
  static std::vector<PopupItem> presetItems(const EditorHost& host);
  // 132 pixels, or narrower when that many columns would not fit the editor's width.
  static ui::CCoord listColumnWidth(const std::vector<PopupItem>& items);
  // The presets folder as the user knows it: the home folder written as "~".
  static std::string folderForDisplay();

  bool inSaveMode() const { return saveMode_; }
  MenuButton* getNameButton() const { return nameButton_; }
  ui::CTextEdit* getNameEntry() const { return nameEntry_; }
  ZelButton* getPreviousButton() const { return previous_; }
  ZelButton* getNextButton() const { return next_; }
  ZelButton* getCancelButton() const { return cancel_; }
  ZelButton* getSaveButton() const { return save_; }
  ui::CTextLabel* getStatus() const { return status_; }
  PopupList* getPopupList() const { return popup_; }

 private:
  void setStatus(const std::string& text);
  void invalidFrame();

  EditorHost& host_;
  ZelButton* previous_ = nullptr;
  MenuButton* nameButton_ = nullptr;
  ui::CTextEdit* nameEntry_ = nullptr;
  ZelButton* next_ = nullptr;
  ZelButton* cancel_ = nullptr;
  ZelButton* save_ = nullptr;
  ui::CTextLabel* status_ = nullptr;
  PopupList* popup_ = nullptr;
  bool saveMode_ = false;
};

}  // namespace Tindral
