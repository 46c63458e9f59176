// Text labels: background, frame and text as styled, and repaints only on real changes.
#include "view_test_support.h"

#include "ui/text_label.h"

namespace Tindral::ui::test {
namespace {

constexpr CColor kBack{0, 0, 255, 255};
constexpr CColor kEdge{255, 0, 0, 255};

class LabelTest : public FrameTest {
 protected:
  LabelTest() {
    label = add(new CTextLabel(CRect(10, 10, 110, 40), "HELLO"));
    label->setBackColor(kBack);
    label->setFrameColor(kEdge);
    label->setFontColor(CColor(0, 255, 0));
    // Uses up the first repaint, so what a later render() returns depends only on what the test
    // itself changed.
    window->render();
  }
  // Whether any pixel of the row between x0 and x1 has this colour.
  bool rowHas(int y, int x0, int x1, CColor c) {
    for (int x = x0; x < x1; ++x)
      if (window->pixel(x, y) == c) return true;
    return false;
  }

  CTextLabel* label;
};

TEST_F(LabelTest, DrawsBackgroundFrameAndText) {
  EXPECT_EQ(window->pixel(12, 12), kBack);
  EXPECT_EQ(window->pixel(10, 25), kEdge);
  EXPECT_TRUE(rowHas(25, 10, 110, CColor(0, 255, 0))) << "the text crosses the middle row";

  // The two flags take away the frame and the text but not the background, which now also fills
  // the edge column at x = 10.
  label->setStyle(CTextLabel::kNoFrame | CTextLabel::kNoDrawStyle);
  window->render();
  EXPECT_EQ(window->pixel(10, 25), kBack);
  EXPECT_FALSE(rowHas(25, 10, 110, CColor(0, 255, 0)));
}

TEST_F(LabelTest, TextIsAlignedInTheInsetRectangle) {
  // The label spans x = 10 to 110, so an inset of 20 leaves 30 to 90 for the text. The two strips
  // checked lie outside that and skip the edge columns.
  label->setTextInset(CPoint(20, 0));
  for (CHoriTxtAlign align : {kLeftText, kCenterText, kRightText}) {
    label->setHoriAlign(align);
    window->render();
    EXPECT_FALSE(rowHas(25, 11, 30, CColor(0, 255, 0))) << align;
    EXPECT_FALSE(rowHas(25, 90, 109, CColor(0, 255, 0))) << align;
  }
  // The loop ended with right alignment, so this looks at the right half of the text area.
  EXPECT_TRUE(rowHas(25, 60, 90, CColor(0, 255, 0))) << "right-aligned text ends at the inset edge";
}

TEST_F(LabelTest, SettingTheSameTextRepaintsNothing) {
  label->setText("HELLO");
  // render() returns whether anything was repainted, so setting an equal text must not mark the
  // label as changed.
  EXPECT_FALSE(window->render());
  label->setText("BYE");
  EXPECT_TRUE(window->render());
}

}  // namespace
}  // namespace Tindral::ui::test
