// EditBar: the buttons' places and titles, their commands, and the edit keys.
#include "editor/edit_bar.h"

#include "editor/control_tags.h"
#include "editor/small_button.h"
#include "presets/sound_text.h"
#include "ui/frame.h"

namespace Tindral {

namespace {

// Under the page tabs (which end at y 38), left of the preset bar's status line.
constexpr ui::CRect kUndoRect{232, 41, 276, 54};
constexpr ui::CRect kRedoRect{280, 41, 324, 54};
constexpr ui::CRect kCompareRect{376, 41, 420, 54};
constexpr ui::CRect kCopyRect{424, 41, 468, 54};

// Shift or Caps Lock can deliver 'Z' for the same key, so both cases must match. Only A to Z are
// folded.
char32_t lowerLetter(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

}  // namespace

void EditBar::build(ui::CViewContainer& frame, ui::IControlListener* listener) {
  undo_ = new SmallButton(kUndoRect, listener, kUndoTag, "UNDO");
  redo_ = new SmallButton(kRedoRect, listener, kRedoTag, "REDO");
  compare_ = new SmallButton(kCompareRect, listener, kCompareTag, "A / B");
  copy_ = new SmallButton(kCopyRect, listener, kCopyAToBTag, "A > B");
  // The bar keeps plain pointers to the views it adds, so clear must run when the frame goes.
  for (SmallButton* button : {undo_, redo_, compare_, copy_}) frame.addView(button);
  refresh();
}

void EditBar::clear() {
  undo_ = redo_ = compare_ = copy_ = nullptr;
}

void EditBar::refresh() {
  // build sets and clear resets all four pointers together, so undo_ stands for them all; a host
  // notice after clear ends here.
  if (!undo_) return;
  undo_->setDimmed(!host_.canUndo());
  redo_->setDimmed(!host_.canRedo());
  // The capital letter marks the shown slot, and the button is lit only for slot B.
  compare_->setTitle(host_.shownSlot() == 0 ? "A / b" : "a / B");
  compare_->setLit(host_.shownSlot() == 1);
}

void EditBar::valueChanged(ui::CControl* control) {
  if (!control) return;
  switch (control->getTag()) {
    case kUndoTag:
      host_.undo();
      break;
    case kRedoTag:
      host_.redo();
      break;
    case kCompareTag:
      host_.switchSlots();
      break;
    case kCopyAToBTag:
      host_.copyAToB();
      break;
    default:
      return;
  }
  refresh();
}

void EditBar::onKeyboardEvent(ui::KeyboardEvent& event, ui::CFrame& frame) {
  using ui::ModifierKey;
  if (event.consumed || event.type != ui::KeyboardEvent::Type::KeyDown) return;
  // A text entry being edited keeps its own keys.
  if (frame.getFocusView()) return;
  const ui::Modifiers m = event.modifiers;
  // AltGr arrives as Control with Alt on many Windows keyboard layouts, so that combination is
  // left for typing characters.
  if (!m.has(ModifierKey::Control) || m.has(ModifierKey::Alt) || m.has(ModifierKey::Super)) return;
  const bool shift = m.has(ModifierKey::Shift);
  switch (lowerLetter(event.character)) {
    case 'z':
      // Shift matters only for Z; the other letters act the same with or without it.
      shift ? host_.redo() : host_.undo();
      break;
    case 'y':
      host_.redo();
      break;
    case 'c':
      copySound(frame);
      break;
    case 'v':
      pasteSound(frame);
      break;
    default:
      return;
  }
  refresh();
  // Set even when there was nothing to undo or paste, so the key does not also reach a later
  // handler.
  event.consumed = true;
}

void EditBar::copySound(ui::CFrame& frame) {
  if (ui::PlatformWindow* window = frame.getPlatformWindow()) window->setClipboardText(host_.soundText());
}

void EditBar::pasteSound(ui::CFrame& frame) {
  ui::PlatformWindow* window = frame.getPlatformWindow();
  if (!window) return;
  // The answer comes through the window, which goes before the bar does.
  window->requestClipboardText(kMaxSoundTextBytes, [this](std::optional<std::string> text) {
    // Without text the sound stays as it is and only the buttons are brought up to date.
    if (text) host_.loadSoundText(*text);
    refresh();
  });
}

}  // namespace Tindral
