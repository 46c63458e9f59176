// The preset bar at the top of the editor: "<" and ">" step through the presets, the name
// opens the preset browser (editor/preset_browser.h), SAVE turns the name into a text entry
// with the author and tags below it (OK or Return saves, X or Escape cancels; a name that
// another user preset has asks before replacing it), and a status line reports the
// outcome. The presets, loading and saving are the editor's host's; this is their user
// interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/controls/popup_list.h"
#include "editor/editor_host.h"
#include "editor/preset_browser.h"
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
  // The author and tags entries that drop below the bar in save mode: added after the
  // pages, so they lie above them.
  void buildSaveDetails(ui::CViewContainer& frame);
  // The frame-wide list the choice buttons open (added after the bar, above everything).
  void setPopupList(PopupList* popup) { popup_ = popup; }
  // The frame-wide browser the preset name opens (above everything).
  void setBrowser(PresetBrowser* browser) { browser_ = browser; }
  // Forgets every view (the frame is going away) and leaves save mode.
  void clear();

  // The preset tags of editor/control_tags.h from the editor's dispatch; others are
  // ignored.
  void valueChanged(ui::CControl* control);
  // The host's list, selection or name changed: the name is drawn again.
  void presetsChanged();
  // The browser's keys while it is open; Escape (closes the list, else takes back the
  // replace question, else leaves save mode), Return or Enter and Tab (the next field) in
  // save mode. Sets consumed when it used the key.
  void onKeyboardEvent(ui::KeyboardEvent& event);

  void selectPreset(int32_t index);
  void step(int32_t direction);  // -1 for "<", +1 for ">"
  // Opens the browser (which reads the folder again first).
  void openPresetList();
  void enterSaveMode();
  void leaveSaveMode();
  // Saves under the typed name. A name another user preset has (not the loaded preset's
  // own: that is the ordinary save) is saved only when confirmed a second time.
  void confirmSave();
  // The name waiting for the second Return that replaces it, or empty.
  const std::string& pendingReplace() const { return pendingReplace_; }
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
  ui::CTextEdit* getAuthorEntry() const { return authorEntry_; }
  ui::CTextEdit* getTagsEntry() const { return tagsEntry_; }
  ui::CView* getDetailsPanel() const;
  PopupList* getPopupList() const { return popup_; }
  PresetBrowser* getBrowser() const { return browser_; }

 private:
  void setStatus(const std::string& text);
  void invalidFrame();
  void focusNextEntry();
  // The loaded preset, when it is a user preset: saving under its name asks nothing.
  const PresetEntry* loadedUserPreset() const;

  EditorHost& host_;
  ZelButton* previous_ = nullptr;
  MenuButton* nameButton_ = nullptr;
  ui::CTextEdit* nameEntry_ = nullptr;
  ZelButton* next_ = nullptr;
  ZelButton* cancel_ = nullptr;
  ZelButton* save_ = nullptr;
  ui::CTextLabel* status_ = nullptr;
  ui::CViewContainer* details_ = nullptr;
  ui::CTextEdit* authorEntry_ = nullptr;
  ui::CTextEdit* tagsEntry_ = nullptr;
  PopupList* popup_ = nullptr;
  PresetBrowser* browser_ = nullptr;
  std::string pendingReplace_;
  bool saveMode_ = false;
};

}  // namespace Tindral
