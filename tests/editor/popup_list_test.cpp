// The in-window list: columns and placement of its items, picking with either button,
// closing without a pick, and the hover highlight.
#include <gtest/gtest.h>

#include "editor/controls/popup_list.h"
#include "editor/palette.h"
#include "tests/editor/editor_test_support.h"

namespace Tindral {
namespace {

using test::TestFrame;
using ui::CPoint;
using ui::CRect;

// Each value equals the item's index, so a picked value also tells which row was hit. With no
// headers in the list, only the row count decides where a column ends.
std::vector<PopupItem> plainItems(int count) {
  std::vector<PopupItem> items;
  for (int i = 0; i < count; ++i) items.push_back({"Item " + std::to_string(i), i, false, false, {}});
  return items;
}

// A header (value -1) followed by count entries, values numbered on from first.
void addGroup(std::vector<PopupItem>& items, const std::string& title, int count, int first) {
  // The group adds count + 1 items, and the titles number from 0 whatever first is. For example
  // ("BASS", 3, 10) gives the header BASS, then BASS0, BASS1 and BASS2 with values 10, 11 and 12.
  items.push_back({title, -1, true, false, {}});
  for (int i = 0; i < count; ++i) items.push_back({title + std::to_string(i), first + i, false, false, {}});
}

// Layout and hit testing need only the view's own rectangle, so this list stands alone without a
// frame or window. Its size, 1000 by 640, is the area that the placement cases measure their
// margins against.
class PopupLayout : public ::testing::Test {
 protected:
  ui::SharedPointer<PopupList> list = ui::makeOwned<PopupList>(CRect(0, 0, 1000, 640));
};

TEST_F(PopupLayout, OneColumnUnderTheAnchorShowsTheList) {
  EXPECT_FALSE(list->isVisible());
  // The panel opens 4 below the anchor, at 120 + 4 = 124, with its left edge on the anchor's. A
  // margin of 10 surrounds the rows: the width is 222 + 20 = 242, the height 8 * 22 + 20 = 196,
  // and the first row starts at (24, 134).
  list->showPopup(CRect(14, 98, 236, 120), plainItems(8), 222, [](int32_t) {});
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->getPanelRect(), CRect(14, 124, 256, 320));
  const auto& items = list->getItems();
  ASSERT_EQ(items.size(), 8u);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].rect, CRect(24, 134 + 22.0 * i, 246, 156 + 22.0 * i)) << i;
  }
  EXPECT_EQ(list->getHoveredIndex(), -1);
}

TEST_F(PopupLayout, EighteenRowsFillAColumnThenTheNextBegins) {
  list->showPopup(CRect(100, 20, 200, 40), plainItems(20), 132, [](int32_t) {});
  const auto& items = list->getItems();
  const ui::CCoord left = 110, top = 54;
  // Rows count from 0, so index 17 is the 18th and last row of the first column. Index 18 goes
  // back to the top, one column width to the right, and the panel keeps the full height of 18 rows
  // although the second column holds two.
  EXPECT_EQ(items[17].rect, CRect(left, top + 17 * 22, left + 132, top + 18 * 22));
  EXPECT_EQ(items[18].rect, CRect(left + 132, top, left + 264, top + 22));
  EXPECT_EQ(items[19].rect, CRect(left + 132, top + 22, left + 264, top + 44));
  EXPECT_EQ(list->getPanelRect(), CRect(100, 44, 100 + 264 + 20, 44 + 18 * 22 + 20));
}

TEST_F(PopupLayout, EachHeaderStartsAColumnAndALongGroupRunsOnWithoutOne) {
  std::vector<PopupItem> items;
  addGroup(items, "INIT", 1, 0);   // items 0..1
  addGroup(items, "BASS", 20, 1);  // header at 2, entries 3..22
  addGroup(items, "LEAD", 2, 21);  // header at 23
  // The anchor is far wider than one column, yet the panel's width comes from the columns alone,
  // as the check against 4 * 132 + 20 at the end shows.
  list->showPopup(CRect(10, 13, 990, 39), items, 132, [](int32_t) {});
  const auto& laid = list->getItems();
  // Turns an item's rectangle back into a grid position by taking off the panel's corner and its
  // margin of 10. Item 20 lies 264 right of the first column, so it is in column 264 / 132 = 2.
  auto column = [&](size_t i) {
    return static_cast<int>((laid[i].rect.left - list->getPanelRect().left - 10) / 132);
  };
  auto row = [&](size_t i) {
    return static_cast<int>((laid[i].rect.top - list->getPanelRect().top - 10) / 22);
  };
  EXPECT_EQ(column(0), 0);
  EXPECT_EQ(column(1), 0);
  EXPECT_EQ(row(1), 1);
  EXPECT_EQ(column(2), 1);  // BASS header
  EXPECT_EQ(row(2), 0);
  // BASS has 21 items with its header. Indices 2 to 19 fill 18 rows of column 1, and the remaining
  // three, 20 to 22, go to column 2. LEAD then opens column 3 although column 2 still has room.
  EXPECT_EQ(column(19), 1);  // 18th row of BASS
  EXPECT_EQ(row(19), 17);
  EXPECT_EQ(column(20), 2);  // the group runs on at the top of the next column
  EXPECT_EQ(row(20), 0);
  EXPECT_FALSE(laid[20].header);
  EXPECT_EQ(column(23), 3);  // LEAD header
  EXPECT_EQ(row(23), 0);
  EXPECT_EQ(list->getPanelRect().getWidth(), 4 * 132 + 20);
  EXPECT_EQ(list->getPanelRect().getHeight(), 18 * 22 + 20);
}

TEST_F(PopupLayout, PlacementKeepsThePanelInsideTheView) {
  // The panel keeps 6 clear of the view's edges, so its limits are 6 and 994 across and 6 and 634
  // down. Below the anchor is tried first, then above it, and the top margin is the last resort.
  struct Case {
    const char* name;
    CRect anchor;
    int count;
    ui::CCoord columnWidth;
    CRect panel;
  };
  const std::vector<Case> cases = {
      // 8 rows (196 px) do not fit under an anchor near the bottom: above it instead.
      {"opens above", CRect(300, 560, 450, 582), 8, 150, CRect(300, 360, 470, 556)},
      // 18 rows (416 px) fit neither below nor above: pinned to the top margin.
      {"never above top + 6", CRect(300, 300, 450, 322), 18, 150, CRect(300, 6, 470, 422)},
      // Exactly touching the bottom margin still opens below.
      {"fits below exactly", CRect(300, 430, 450, 434), 8, 150, CRect(300, 438, 470, 634)},
      {"left margin", CRect(2, 100, 100, 122), 3, 150, CRect(6, 126, 176, 212)},
      {"pushed in from the right", CRect(900, 100, 990, 122), 3, 150, CRect(824, 126, 994, 212)},
  };
  // The same list is shown again for each case without being closed, so a new showPopup must
  // replace the earlier items and placement completely.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list->showPopup(c.anchor, plainItems(c.count), c.columnWidth, [](int32_t) {});
    EXPECT_EQ(list->getPanelRect(), c.panel);
    EXPECT_EQ(list->getItems()[0].rect.getTopLeft(), CPoint(c.panel.left + 10, c.panel.top + 10));
  }
}

// Neighbouring rows share an edge, so a point on it must belong to exactly one of them. Left and
// top edges count as inside, right and bottom edges as outside. The same -1 answers for a header,
// the margin and a point off the panel.
TEST_F(PopupLayout, HitTestSkipsHeadersAndUsesHalfOpenRectangles) {
  std::vector<PopupItem> items;
  addGroup(items, "PAD", 2, 0);
  list->showPopup(CRect(100, 100, 200, 120), items, 150, [](int32_t) {});
  const CRect header = list->getItems()[0].rect;
  const CRect first = list->getItems()[1].rect;
  EXPECT_EQ(list->hitTest(header.getCenter()), -1);
  EXPECT_EQ(list->hitTest(first.getTopLeft()), 1);
  EXPECT_EQ(list->hitTest(CPoint(first.left, first.bottom)), 2);  // bottom edge belongs to the next
  EXPECT_EQ(list->hitTest(CPoint(first.right, first.top)), -1);
  EXPECT_EQ(list->hitTest(CPoint(5, 5)), -1);
}

// Here the list sits in a frame with a window, so clicks and moves take the real event path. It
// starts at the window's origin, which lets item rectangles serve directly as window points.
class PopupInput : public ::testing::Test {
 protected:
  void SetUp() override {
    list = t.add(new PopupList(CRect(0, 0, 1000, 640)));
    std::vector<PopupItem> items;
    addGroup(items, "BASS", 3, 10);
    // Index 0 is the header, so the current entry is index 2 with value 11. The colour tests need
    // it beside the plain entry at index 1.
    items[2].current = true;
    list->showPopup(CRect(100, 100, 250, 122), items, 150, [this](int32_t v) { picks.push_back(v); });
    t.window().renderAll();
  }
  CPoint centreOf(size_t i) const { return list->getItems()[i].rect.getCenter(); }

  TestFrame t;
  PopupList* list = nullptr;
  std::vector<int32_t> picks;
};

TEST_F(PopupInput, LeftOrRightClickOnAnItemPicksItsValueAndCloses) {
  for (auto button : {ui::MouseButton::Left, ui::MouseButton::Right}) {
    picks.clear();
    // The first round's pick closed the list, but its items can still be read, so they are passed
    // in again. The same anchor and width put them back in the same places.
    list->showPopup(CRect(100, 100, 250, 122), list->getItems(), 150,
                    [this](int32_t v) { picks.push_back(v); });
    EXPECT_TRUE(t.window().mouseDown(centreOf(3), button));
    t.window().mouseUp(centreOf(3), button);
    EXPECT_EQ(picks, std::vector<int32_t>{12});
    EXPECT_FALSE(list->isVisible());
  }
}

TEST_F(PopupInput, ClickOnAHeaderOrOutsideClosesWithoutPicking) {
  // Both points are worked out once, before the loop. They stay right in the second round because
  // the list reopens at the same anchor.
  for (CPoint where : {centreOf(0), CPoint(900, 600)}) {
    list->showPopup(CRect(100, 100, 250, 122), list->getItems(), 150,
                    [this](int32_t v) { picks.push_back(v); });
    EXPECT_TRUE(t.window().mouseDown(where));
    t.window().mouseUp(where);
    EXPECT_FALSE(list->isVisible());
  }
  EXPECT_TRUE(picks.empty());
  // The handler is gone with the list: a hidden list takes no clicks and picks nothing.
  EXPECT_FALSE(t.window().mouseDown(centreOf(1)));
  EXPECT_TRUE(picks.empty());
}

TEST_F(PopupInput, APickMayShowTheListAgain) {
  std::vector<int32_t> second;
  // The handler replaces itself by calling showPopup and then goes on to use v and its captures.
  // The list must therefore keep the running handler alive until it returns, and must close before
  // calling it, or the reopened list would be hidden again.
  list->showPopup(CRect(100, 100, 250, 122), plainItems(4), 150, [&](int32_t v) {
    list->showPopup(CRect(100, 100, 250, 122), plainItems(2), 150, [&](int32_t w) { second.push_back(w); });
    picks.push_back(v);
  });
  t.window().mouseDown(centreOf(2));
  t.window().mouseUp(centreOf(2));
  EXPECT_EQ(picks, std::vector<int32_t>{2});
  EXPECT_TRUE(list->isVisible());
  ASSERT_EQ(list->getItems().size(), 2u);
  // The press alone makes the pick; no release is needed. Value 1 arriving in second shows that
  // the new handler took over from the first.
  t.window().mouseDown(centreOf(1));
  EXPECT_EQ(second, std::vector<int32_t>{1});
}

TEST_F(PopupInput, MovingThePointerHighlightsTheItemUnderIt) {
  const CPoint edge(list->getItems()[1].rect.left + 3, centreOf(1).y);  // inside the row, left of the text
  const ui::CColor plain = t.at(edge);
  const ui::CColor current = t.at(CPoint(edge.x, centreOf(2).y));
  // Three levels of green are told apart: plain, current and hovered, each brighter than the one
  // before by more than 5.
  EXPECT_GT(current.green, plain.green + 5);

  EXPECT_TRUE(t.window().mouseMove(centreOf(1)));
  EXPECT_EQ(list->getHoveredIndex(), 1);
  EXPECT_TRUE(t.window().render());
  EXPECT_GT(t.at(edge).green, current.green + 5);

  // Five units to the right is still inside the same row. render() returns false when nothing is
  // marked for painting, so a move within an item must not mark anything.
  t.window().mouseMove(centreOf(1) + CPoint(5, 0));
  EXPECT_FALSE(t.window().render()) << "same item: no repaint";

  t.window().mouseMove(centreOf(0));  // a header is never highlighted
  EXPECT_EQ(list->getHoveredIndex(), -1);
  EXPECT_TRUE(t.window().render());
  // Equality with the first sample shows that the highlight was painted away completely once the
  // pointer left the row.
  EXPECT_EQ(t.at(edge), plain);
}

TEST_F(PopupInput, HeadersAreMagentaAndTheViewIsShaded) {
  // The shade darkens whatever lies under the list: black at alpha 90.
  t.frame().setBackgroundColor(ui::kWhiteCColor);
  // SetUp has already painted the window with the old background, so everything is painted again
  // before any pixel is read.
  t.window().renderAll();
  // The point lies outside the panel, so only the shade covers the white there: 255 * (1 - 90 /
  // 255) = 165.
  EXPECT_NEAR(t.at(CPoint(900, 600)).green, 255 - 90, 2);
  // Somewhere in the header's text there is magenta.
  const CRect header = list->getItems()[0].rect;
  // One matching pixel is enough, so the test does not depend on the shape of the letters or their
  // smoothed edges.
  bool magenta = false;
  for (ui::CCoord x = header.left; x < header.left + 40 && !magenta; x += 0.5) {
    for (ui::CCoord y = header.top; y < header.bottom && !magenta; y += 0.5) {
      const ui::CColor c = t.at(CPoint(x, y));
      magenta = c.red > 150 && c.blue > 140 && c.green < 110;
    }
  }
  EXPECT_TRUE(magenta);
}

}  // namespace
}  // namespace Tindral
