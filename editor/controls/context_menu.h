// The small menu a right-click opens on a control: its value's text as the title,
// "Default", "Type a value…", and for a control with choices the list of them. It opens in
// the frame-wide popup list beside the control. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/controls/popup_list.h"

namespace Tindral {

struct ContextMenuActions {
  std::function<void()> reset;          // "Default"
  std::function<void()> type;           // "Type a value…"
  std::function<void(int32_t)> choose;  // choice i (only with choices)
};

// The item values the menu's entries carry: a choice i carries kFirstChoice + i.
enum ContextMenuItem : int32_t { kMenuDefault = 0, kMenuType = 1, kMenuFirstChoice = 100 };

// The items: a header with the value's text, "Default", "Type a value…", then (when there
// are choices) a header "CHOICES" and each choice, the current one marked.
std::vector<PopupItem> contextMenuItems(const std::string& valueText, const std::vector<std::string>& choices,
                                        int32_t currentChoice);

// Shows the menu beside anchor (frame coordinates); a pick runs the matching action.
void openContextMenu(PopupList& popup, const ui::CRect& anchor, const std::string& valueText,
                     const std::vector<std::string>& choices, int32_t currentChoice,
                     ContextMenuActions actions);

}  // namespace Tindral
