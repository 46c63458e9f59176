// Clicks and hovering of the editor's push buttons.
#include "editor/controls/hover_button.h"

#include "ui/events.h"

namespace Tindral {

void HoverButton::setTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  invalid();
}

void HoverButton::onMouseDownEvent(ui::MouseDownEvent& event) {
  if (!event.buttonState.isLeft()) return;
  // A press is a command, not an edit: the value stays and no edit is bracketed.
  valueChanged();
  event.consumed = true;
}

void HoverButton::onMouseEnterEvent(ui::MouseEnterEvent& event) {
  hovered_ = true;
  invalid();
  event.consumed = true;
}

void HoverButton::onMouseExitEvent(ui::MouseExitEvent& event) {
  hovered_ = false;
  invalid();
  event.consumed = true;
}

}  // namespace Tindral
