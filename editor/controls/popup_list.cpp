// Layout, drawing and picking of the in-window list.
#include "editor/controls/popup_list.h"

#include <algorithm>

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "ui/events.h"
#include "ui/view_container.h"

namespace Tindral {

namespace {
constexpr ui::CColor kShade{0, 0, 0, 90};
constexpr ui::CColor kPanelFill{8, 20, 26, 245};
}  // namespace

PopupList::PopupList(const ui::CRect& size) : CView(size) {
  setVisible(false);
}

void PopupList::showPopup(const ui::CRect& anchor, const std::vector<PopupItem>& items,
                          ui::CCoord columnWidth, PickHandler pick) {
  pick_ = std::move(pick);
  // The list works on its own copy because the layout writes each item's rect; a rect filled in by
  // the caller is overwritten.
  items_ = items;

  // Each header opens a column of its own (except at the very start); a long group carries
  // on in the next column after kMaxRows rows.
  const bool hasHeaders =
      std::any_of(items_.begin(), items_.end(), [](const PopupItem& i) { return i.header; });
  int32_t column = 1;
  int32_t row = 0;
  int32_t rows = 0;
  for (size_t j = 0; j < items_.size(); ++j) {
    // Without headers, 20 items give column 1 the items 0 to 17 and column 2 the items 18 and 19;
    // rows stays 18, the tallest column, so the panel is 22 * 18 + 20 = 416 high. The j > 0 test
    // keeps a leading header from leaving column 1 empty.
    if ((hasHeaders && items_[j].header && j > 0) || row >= kMaxRows) {
      ++column;
      row = 0;
    }
    items_[j].rect =
        ui::CRect((column - 1) * columnWidth, kRowHeight * row, column * columnWidth, kRowHeight * (row + 1));
    ++row;
    rows = std::max(rows, row);
  }

  const ui::CRect view = getViewSize();
  const ui::CCoord width = column * columnWidth + 2 * kPadding;
  const ui::CCoord height = kRowHeight * rows + 2 * kPadding;

  const ui::CCoord rightmost = view.right - width - kMargin;
  // The panel lines up with the anchor's left edge unless it would pass the right margin. In a
  // view from 0 to 800, a panel 220 wide with its anchor at 700 moves back to 574.
  const ui::CCoord left = anchor.left <= rightmost ? std::max(anchor.left, view.left + kMargin) : rightmost;
  ui::CCoord top = anchor.bottom + 4;
  // Without room below, the panel goes above the anchor, but not past the top margin. With the
  // view's bottom at 600, an anchor from 500 to 524 and a height of 200, 528 + 200 exceeds 594, so
  // top becomes 296.
  if (top + height > view.bottom - kMargin) top = std::max(anchor.top - height - 4, view.top + kMargin);
  panel_ = ui::CRect(left, top, left + width, top + height);

  // Until here the rects were relative to the panel's inner corner. Drawing and hitTest need them
  // in view coordinates.
  for (PopupItem& item : items_) item.rect.offset(left + kPadding, top + kPadding);
  // The old index referred to the replaced items.
  hovered_ = -1;
  setVisible(true);
  invalid();
}

void PopupList::close() {
  setVisible(false);
  // Only the handler goes; the items and panel rect stay until the next showPopup.
  pick_ = nullptr;
  invalid();
  if (ui::CView* parent = getParentView()) parent->invalid();
}

int32_t PopupList::hitTest(ui::CPoint where) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    // Headers are passed over, so a press on one counts as a miss and closes the list.
    if (!items_[i].header && items_[i].rect.pointInside(where)) return static_cast<int32_t>(i);
  }
  return -1;
}

void PopupList::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  context->setFillColor(kShade);
  context->drawRect(getViewSize(), ui::kDrawFilled);

  auto panel = context->createGraphicsPath();
  panel->addRoundRect(panel_, 6);
  context->setFillColor(kPanelFill);
  context->drawGraphicsPath(panel, ui::CDrawContext::kPathFilled);
  context->setFrameColor(palette::kCyan.withAlpha(120));
  context->setLineWidth(1);
  context->drawGraphicsPath(panel, ui::CDrawContext::kPathStroked);

  for (size_t i = 0; i < items_.size(); ++i) {
    const PopupItem& item = items_[i];
    ui::CRect r = item.rect;
    r.inset(2, 1);
    if (item.header) {
      context->setFont(makeFont(10, ui::kBoldFace));
      context->setFontColor(palette::kMagenta);
      context->drawString(item.text, ui::CRect(r.left + 4, r.top, r.right, r.bottom), ui::kLeftText);
      continue;
    }
    const bool hovered = static_cast<int32_t>(i) == hovered_;
    if (hovered || item.current) {
      auto highlight = context->createGraphicsPath();
      highlight->addRoundRect(r, 3);
      // Hovering wins over the fainter mark of the current item, which still stands out by its
      // bold cyan text.
      context->setFillColor(palette::kCyan.withAlpha(hovered ? 55 : 22));
      context->drawGraphicsPath(highlight, ui::CDrawContext::kPathFilled);
    }
    context->setFont(makeFont(12, item.current ? ui::kBoldFace : ui::kNormalFace));
    context->setFontColor(item.current ? palette::kCyan : palette::kText);
    context->drawString(item.text, ui::CRect(r.left + 6, r.top, r.right - 2, r.bottom), ui::kLeftText);
  }
  setDirty(false);
}

void PopupList::onMouseDownEvent(ui::MouseDownEvent& event) {
  event.consumed = true;
  const int32_t index = hitTest(event.mousePosition);
  // close() drops the handler, and the handler may show the list again: keep a copy.
  const PickHandler pick = pick_;
  if (index < 0) {
    close();
    return;
  }
  // The value is read and the list closed before the handler runs: the handler may call showPopup,
  // which replaces items_, and a later close would hide the reopened list.
  const int32_t value = items_[static_cast<size_t>(index)].value;
  close();
  if (pick) pick(value);
}

void PopupList::onMouseMoveEvent(ui::MouseMoveEvent& event) {
  event.consumed = true;
  if (!isVisible()) return;
  const int32_t index = hitTest(event.mousePosition);
  // Moves within one row cost no repaint; leaving the items gives -1, which clears the highlight.
  if (index == hovered_) return;
  hovered_ = index;
  invalid();
}

}  // namespace Tindral
