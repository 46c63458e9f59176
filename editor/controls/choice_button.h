// Drop-down buttons for parameters with a list of choices: the text they show and the
// popup list they open.
#pragma once

#include <cstdint>
#include <string>

namespace Tindral {

class MenuButton;
class PopupList;
namespace ui {
class CView;
}

// Index of the choice a normalized value stands for, before clamping to the list
// (plain value minus the lowest, rounded half away from zero).
int32_t choiceIndex(int32_t id, double normalized);

// The choice shown for a normalized value; a value outside the range shows the nearest
// choice. Empty for an id without choices.
std::string choiceButtonText(int32_t id, double normalized);

// Makes button show parameter id's current choice and open its list when clicked.
void bindChoiceButton(MenuButton& button, int32_t id);

// The frame-wide list in the frame of view (the topmost one when there are several).
PopupList* findPopupList(const ui::CView& view);

// Opens the list of parameter id's choices under button, with the current one marked; a
// pick sets the button's value inside one edit and reports it to the button's listener.
// The first form uses the list of the button's frame and does nothing when there is none.
void openChoiceList(MenuButton* button, int32_t id);
void openChoiceList(MenuButton* button, int32_t id, PopupList& popup);

}  // namespace Tindral
