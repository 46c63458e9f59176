// The right-click menu's items and what a pick does.
#include "editor/controls/context_menu.h"

#include <utility>

namespace Tindral {

namespace {
// Builds the right-click menu and turns a pick in the popup list back into one of the caller's
// actions. contextMenuItems() numbers the entries, and the callback in openContextMenu() tells
// them apart by the same numbers.
constexpr ui::CCoord kColumnWidth = 150;
}

std::vector<PopupItem> contextMenuItems(const std::string& valueText, const std::vector<std::string>& choices,
                                        int32_t currentChoice) {
  std::vector<PopupItem> items;
  // Headers carry -1, which matches no branch of the pick callback.
  items.push_back({valueText, -1, true, false, {}});
  items.push_back({"Default", kMenuDefault, false, false, {}});
  items.push_back({"Type a value\u2026", kMenuType, false, false, {}});
  if (!choices.empty()) {
    items.push_back({"CHOICES", -1, true, false, {}});
    for (size_t i = 0; i < choices.size(); ++i) {
      const auto index = static_cast<int32_t>(i);
      // Choices start at 100 to stay clear of the two fixed entries: choice 2 travels as 102 and
      // reaches the action as 2.
      items.push_back({choices[i], kMenuFirstChoice + index, false, index == currentChoice, {}});
    }
  }
  return items;
}

void openContextMenu(PopupList& popup, const ui::CRect& anchor, const std::string& valueText,
                     const std::vector<std::string>& choices, int32_t currentChoice,
                     ContextMenuActions actions) {
  popup.showPopup(anchor, contextMenuItems(valueText, choices, currentChoice), kColumnWidth,
                  [actions = std::move(actions)](int32_t value) {
                    // An action left empty makes its entry do nothing when picked.
                    if (value == kMenuDefault && actions.reset)
                      actions.reset();
                    else if (value == kMenuType && actions.type)
                      actions.type();
                    else if (value >= kMenuFirstChoice && actions.choose)
                      actions.choose(value - kMenuFirstChoice);
                  });
}

}  // namespace Tindral
