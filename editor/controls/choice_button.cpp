// Text and popup list of the parameter choice buttons.
#include "editor/controls/choice_button.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "model/params.h"
#include "ui/frame.h"

namespace Tindral {

namespace {

// Links a button's normalized value to a choice of its parameter, for the text shown and for the
// popup list. choiceIndex(), choiceButtonText() and the list opener all get their spec here; it is
// null for an id out of range or a parameter without choices, which gives index 0, an empty text
// or no list. A pick goes the other way, from list item to normalized value.
const ParamSpec* choiceSpec(int32_t id) {
  if (id < 0 || id >= kParamCount) return nullptr;
  const ParamSpec& spec = paramSpec(id);
  return spec.choices && spec.choiceCount > 0 ? &spec : nullptr;
}

constexpr ui::CCoord kMinColumnWidth = 150;

}  // namespace

int32_t choiceIndex(int32_t id, double normalized) {
  const ParamSpec* spec = choiceSpec(id);
  if (!spec) return 0;
  const double k = std::round(toPlain(*spec, normalized) - spec->minValue);
  // Values outside the list end at -1 or choiceCount, so the cast stays in range and the open list
  // marks no item: with 4 choices, a rounded 9 becomes 4.
  return static_cast<int32_t>(std::clamp(k, -1.0, static_cast<double>(spec->choiceCount)));
}

std::string choiceButtonText(int32_t id, double normalized) {
  const ParamSpec* spec = choiceSpec(id);
  if (!spec) return {};
  return spec->choices[std::clamp(choiceIndex(id, normalized), 0, spec->choiceCount - 1)];
}

void bindChoiceButton(MenuButton& button, int32_t id) {
  MenuButton* self = &button;
  button.setTextSource([self, id] { return choiceButtonText(id, self->getValueNormalized()); });
  button.setClickHandler([id](MenuButton* clicked) { openChoiceList(clicked, id); });
}

PopupList* findPopupList(const ui::CView& view) {
  ui::CFrame* frame = view.getFrame();
  if (!frame) return nullptr;
  // Counting down finds the last added list first, and a frame without views skips the loop.
  for (size_t i = frame->getNbViews(); i-- > 0;) {
    if (auto* popup = dynamic_cast<PopupList*>(frame->getView(i))) return popup;
  }
  return nullptr;
}

void openChoiceList(MenuButton* button, int32_t id) {
  if (!button) return;
  if (PopupList* popup = findPopupList(*button)) openChoiceList(button, id, *popup);
}

void openChoiceList(MenuButton* button, int32_t id, PopupList& popup) {
  const ParamSpec* spec = choiceSpec(id);
  if (!button || !spec) return;
  const int32_t current = choiceIndex(id, button->getValueNormalized());
  std::vector<PopupItem> items;
  items.reserve(static_cast<size_t>(spec->choiceCount));
  for (int32_t i = 0; i < spec->choiceCount; ++i) {
    items.push_back({spec->choices[i], i, false, i == current, {}});
  }

  ui::CRect anchor = button->getViewSize();
  ui::CPoint origin = anchor.getTopLeft();
  button->localToFrame(origin);
  // Only the corner changes; the anchor keeps the button's width and height.
  anchor.moveTo(origin);

  const ui::CCoord columnWidth = std::max(anchor.getWidth(), kMinColumnWidth);
  popup.showPopup(anchor, items, columnWidth, [button, spec](int32_t i) {
    button->beginEdit();
    // The reverse of choiceIndex(): i counts from the lowest value, so with a minimum of 1, item 2
    // sets plain value 3.
    button->setValueNormalized(static_cast<float>(toNormalized(*spec, spec->minValue + i)));
    button->valueChanged();
    button->endEdit();
    button->invalid();
  });
}

}  // namespace Tindral
