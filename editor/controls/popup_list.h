// The in-window list that drop-down buttons open: one instance covers the whole frame above
// every other view, stays hidden until shown, and hands the picked item's value to a handler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/view.h"

namespace Tindral {

struct PopupItem {
  std::string text;
  int32_t value = 0;     // handed to the pick handler
  bool header = false;   // a group title that cannot be picked
  bool current = false;  // the entry in use now
  ui::CRect rect;        // set by the layout, in the list's own coordinates
};

class PopupList : public ui::CView {
 public:
  using PickHandler = std::function<void(int32_t)>;

  static constexpr int32_t kMaxRows = 18;
  static constexpr ui::CCoord kRowHeight = 22;
  static constexpr ui::CCoord kPadding = 10;  // between the panel's edge and the items
  static constexpr ui::CCoord kMargin = 6;    // kept free between the panel and the view's edge

  // Created hidden.
  explicit PopupList(const ui::CRect& size);

  // Lays the items out in columns beside the anchor (a rectangle in the list's own
  // coordinates, which are the frame's for the frame-wide instance) and shows the list.
  // Showing it again replaces the items and the handler.
  void showPopup(const ui::CRect& anchor, const std::vector<PopupItem>& items, ui::CCoord columnWidth,
                 PickHandler pick);
  // Hides the list and drops the handler.
  void close();

  // The first pickable item containing the point, or -1.
  int32_t hitTest(ui::CPoint where) const;

  const std::vector<PopupItem>& getItems() const { return items_; }
  const ui::CRect& getPanelRect() const { return panel_; }
  int32_t getHoveredIndex() const { return hovered_; }

  ui::CView* newCopy() const override { return new PopupList(*this); }
  void draw(ui::CDrawContext* context) override;
  // Any button: an item picks it, anywhere else closes the list.
  void onMouseDownEvent(ui::MouseDownEvent& event) override;
  void onMouseMoveEvent(ui::MouseMoveEvent& event) override;

 private:
  PickHandler pick_;
  std::vector<PopupItem> items_;
  ui::CRect panel_;
  int32_t hovered_ = -1;
};

}  // namespace Tindral
