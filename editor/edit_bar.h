// The edit buttons of the top bar, under the page tabs: UNDO and REDO, the A/B switch
// (the shown slot's letter lit) and "A > B" (copy A to B); and the keys that go with them:
// Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo, Ctrl+C copies the sound to the clipboard as
// preset text, Ctrl+V plays the clipboard's preset text. The history, the slots and the
// sound's text are the editor's host's; this is their user interface. UI thread only.
#pragma once

#include <cstdint>

#include "editor/editor_host.h"
#include "ui/control.h"
#include "ui/events.h"

namespace Tindral {

class SmallButton;
namespace ui {
class CFrame;
class CViewContainer;
}  // namespace ui

class EditBar {
 public:
  // The host must outlive the bar.
  explicit EditBar(EditorHost& host) : host_(host) {}

  // Adds the buttons to the frame (frame coordinates), reporting to listener.
  void build(ui::CViewContainer& frame, ui::IControlListener* listener);
  // Forgets every view (the frame is going away).
  void clear();

  // kUndoTag .. kCopyAToBTag from the editor's dispatch; others are ignored.
  void valueChanged(ui::CControl* control);
  // The host's history or shown slot changed: the buttons follow.
  void refresh();
  // The keys above, while no text entry has the keyboard; sets consumed when it used one.
  void onKeyboardEvent(ui::KeyboardEvent& event, ui::CFrame& frame);

  void copySound(ui::CFrame& frame);
  // Asks for the clipboard; its text plays when it comes, if it is a sound.
  void pasteSound(ui::CFrame& frame);

  SmallButton* getUndoButton() const { return undo_; }
  SmallButton* getRedoButton() const { return redo_; }
  SmallButton* getCompareButton() const { return compare_; }
  SmallButton* getCopyButton() const { return copy_; }

 private:
  EditorHost& host_;
  SmallButton* undo_ = nullptr;
  SmallButton* redo_ = nullptr;
  SmallButton* compare_ = nullptr;
  SmallButton* copy_ = nullptr;
};

}  // namespace Tindral
