// Parameter choice buttons: the text they show and the list they open and pick from.
#include <gtest/gtest.h>

#include "editor/controls/choice_button.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "model/params.h"
#include "tests/editor/editor_test_support.h"
#include "ui/view_container.h"

namespace Tindral {
namespace {

using test::TestFrame;
using ui::CPoint;
using ui::CRect;

// Checks the text that stands for a parameter value, then drives a button and its popup list with
// mouse events in a test frame. The fixture builds one page, button and list for its tests. A
// press or a direct openChoiceList call fills the list, and a click on an item travels back
// through the button to the listener, whose log is compared. The list must be in the frame before
// anything can open.
TEST(ChoiceButtonText, ShowsTheChoiceOfTheValueAndTheNearestOneOutsideTheRange) {
  struct Case {
    int32_t id;
    double normalized;
    const char* text;
  };
  // Eight tables make the plain value the normalized one times 7, so 4.4 / 7 gives 4.4 and rounds
  // to 4, while 1.7 and -0.3 stop at the last and first table.
  const Case cases[] = {
      {ParamId::OscAWavetable, 0.0, "Basic Shapes"},
      {ParamId::OscAWavetable, 4.0 / 7.0, "Growl"},
      {ParamId::OscAWavetable, 4.4 / 7.0, "Growl"},  // rounds to the nearest choice
      {ParamId::OscAWavetable, 1.0, "Vespra"},
      {ParamId::OscAWavetable, 1.7, "Vespra"},
      {ParamId::OscAWavetable, -0.3, "Basic Shapes"},
      {ParamId::SubShape, 0.5, "Square"},  // a half rounds away from zero
      {ParamId::FilterType, 2.0 / 3.0, "Band Pass"},
      {ParamId::HeatHighCurve, 1.0, "Wavefold"},
      {ParamId::FilterCutoff, 0.5, ""},  // no choices
      {-1, 0.0, ""},
      {kParamCount, 0.0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choiceButtonText(c.id, c.normalized), c.text) << c.id << " at " << c.normalized;
  }
}

// OSC A's wavetable button as the editor places it: on a page container at (0, 56), with the
// frame-wide list on top.
class WavetableButton : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* page = t.add(new ui::CViewContainer(CRect(0, 56, 1000, 640)));
    page->setTransparency(true);
    button = new MenuButton(CRect(14, 42, 236, 64), &recorder, ParamId::OscAWavetable);
    page->addView(button);
    bindChoiceButton(*button, ParamId::OscAWavetable);
    list = t.add(new PopupList(CRect(0, 0, 1000, 640)));
  }

  TestFrame t;
  test::Recorder recorder;
  // Plain pointers into the view tree: the button hangs under the page, the list directly in the
  // frame, and no test deletes them.
  MenuButton* button = nullptr;
  PopupList* list = nullptr;
};

TEST_F(WavetableButton, ClickOpensOneColumnOfTheEightTablesUnderTheButton) {
  EXPECT_EQ(button->getText(), "Basic Shapes");
  ASSERT_EQ(findPopupList(*button), list);

  // The page starts at y 56 and the button covers 42 to 64 inside it, so 106 lies within its frame
  // rows 98 to 120.
  EXPECT_TRUE(t.window().mouseDown(CPoint(100, 56 + 50)));
  t.window().mouseUp(CPoint(100, 56 + 50));
  ASSERT_TRUE(list->isVisible());
  const auto& items = list->getItems();
  ASSERT_EQ(items.size(), 8u);
  const ParamSpec& spec = paramSpec(ParamId::OscAWavetable);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(items[i].text, spec.choices[i]);
    EXPECT_EQ(items[i].value, i);
    EXPECT_FALSE(items[i].header);
    EXPECT_EQ(items[i].current, i == 0) << i;
    // The button's left edge at 14 plus 10 of panel padding gives 24; an item in a second column
    // would have a larger left.
    EXPECT_EQ(items[i].rect.left, 24) << "one column";
  }
  // Anchored at the button's frame rectangle, 222 wide (wider than the 150 minimum).
  EXPECT_EQ(list->getPanelRect(), CRect(14, 56 + 64 + 4, 14 + 222 + 20, 56 + 68 + 8 * 22 + 20));
  EXPECT_TRUE(recorder.log.empty()) << "opening the list edits nothing";
}

TEST_F(WavetableButton, PickingGrowlSetsPlainFourInsideOneEdit) {
  openChoiceList(button, ParamId::OscAWavetable);
  const CPoint growl = list->getItems()[4].rect.getCenter();
  t.window().mouseDown(growl);
  t.window().mouseUp(growl);

  const ParamSpec& spec = paramSpec(ParamId::OscAWavetable);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"begin", "change", "end"}));
  EXPECT_EQ(t.editor.log, (std::vector<std::string>{"begin 1", "end 1"}));
  ASSERT_EQ(recorder.values.size(), 1u);
  // The listener receives a float, so the expected value is narrowed the same way before the exact
  // comparison.
  EXPECT_EQ(recorder.values[0], static_cast<float>(toNormalized(spec, 4)));
  EXPECT_EQ(toPlain(spec, button->getValue()), 4);
  EXPECT_EQ(button->getText(), "Growl");

  // Reopened, the list marks the new choice.
  openChoiceList(button, ParamId::OscAWavetable);
  EXPECT_TRUE(list->getItems()[4].current);
  EXPECT_FALSE(list->getItems()[0].current);
}

TEST_F(WavetableButton, NarrowButtonsGetColumnsOfAtLeast150) {
  auto* narrow = t.add(new MenuButton(CRect(870, 301, 986, 323), nullptr, ParamId::LfoShape));
  // The narrow button was added after the list and would lie above it. The list goes straight back
  // in, so this removal must leave it alive.
  t.frame().removeView(list, false);  // keep the list on top
  t.frame().addView(list);
  openChoiceList(narrow, ParamId::LfoShape);
  // The button is only 986 - 870 = 116 wide, so the minimum decides.
  EXPECT_EQ(list->getItems()[0].rect.getWidth(), 150);
  EXPECT_EQ(list->getItems().size(), 5u);
}

TEST(ChoiceList, WithoutAListInTheFrameNothingOpens) {
  TestFrame t;
  auto* button = t.add(new MenuButton(CRect(10, 10, 200, 32), nullptr, ParamId::SubShape));
  bindChoiceButton(*button, ParamId::SubShape);
  EXPECT_EQ(findPopupList(*button), nullptr);
  EXPECT_TRUE(t.window().mouseDown(CPoint(50, 20)));  // handled, and harmless
}

}  // namespace
}  // namespace Tindral
