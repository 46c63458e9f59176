// Editing values in the open editor: typing a value over a knob, the wheel as one gesture,
// the right-click menu, the arrow keys of the standalone program, and what ends an entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/controls/context_menu.h"
#include "editor/controls/fitted_label.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "editor/controls/ring_knob.h"
#include "editor/controls/tab_button.h"
#include "editor/controls/value_entry.h"
#include "editor/controls/zel_button.h"
#include "editor/section.h"
#include "tests/editor/test_hooks.h"
#include "tests/editor/zel_editor_fixture.h"
#include "tests/ui/draw_test_surface.h"
#include "ui/poll_run_loop.h"
#include "ui/text_edit.h"

namespace Tindral::test {
namespace {

using namespace ParamId;

// The helpers send real mouse and key events to the offscreen window, and the tests then compare
// the parameter's value, its shown text and the edit log. One value entry and one popup list serve
// all controls; the list belongs to the preset bar but also shows the controls' menus. In the log
// b, p and e are an edit's begin, value and end, followed by the parameter's id.
class ValueEditing : public EditorTest {
 protected:
  ValueEntry& entry() { return editor_->getValueEntry(); }
  PopupList& popup() { return *editor_->getPresetBar().getPopupList(); }
  void doubleClick(const ui::CView& view) {
    // The first of the two clicks is a full press on the control and leaves an empty "b e" pair in
    // the edit log. Tests either clear the log after this call or expect that pair.
    click(view);
    click(view);
  }
  // Types into the open entry (its text is selected, so it is replaced) and presses Return.
  void typeAndReturn(const std::string& text) {
    window_->typeText(text);
    // Whether the entry closes is left to the caller to check: text that cannot be read keeps it
    // open.
    window_->keyDown(0, ui::VirtualKey::Return);
  }
  void rightClick(const ui::CView& view) {
    window_->mouseDown(centreOf(view), ui::MouseButton::Right);
    window_->mouseUp(centreOf(view), ui::MouseButton::Right);
  }
  // Clicks the shown list's item with this text.
  bool pick(const std::string& text) {
    for (const PopupItem& item : popup().getItems()) {
      // The heading shows the current value and can have the same text as a choice below it, but a
      // click on it picks nothing.
      if (item.text != text || item.header) continue;
      window_->mouseDown(item.rect.getCenter());
      window_->mouseUp(item.rect.getCenter());
      // Returns straight after the click, since the click can close or refill the list this loop
      // is walking.
      return true;
    }
    return false;
  }
  // The expected value comes from the controller's own reading of the text, so the tests ask that
  // the entry agrees with what a host would get. -1 lies outside the normalized range of 0 to 1
  // and cannot pass for a result.
  double expectedFromText(int32_t id, const char* text) {
    double n = -1;
    EXPECT_TRUE(controller_->parameterFromText(id, text, n)) << text;
    return n;
  }
};

TEST_F(ValueEditing, ADoubleClickOpensTheEntryWithTheShownTextAndReturnAppliesItAsOneEdit) {
  struct Case {
    int32_t id;
    const char* typed;
  };
  // Units as the host reads typed values: milliseconds, kilohertz, percent, plain numbers.
  const Case cases[] = {{AmpAttack, "250 ms"},     {FilterCutoff, "2.5k"}, {FilterResonance, "45"},
                        {ModEnvToPosition, "-40"}, {OscAOctave, "2"},      {AmpRelease, "1.5"}};
  for (const Case& c : cases) {
    handler_->edits.clear();
    doubleClick(control(c.id));
    ASSERT_TRUE(entry().isOpen()) << c.typed;
    // The entry opens with the text the editor shows for the value, unit included, and not with
    // the normalized number.
    EXPECT_EQ(entry().getField()->getText(), valueText(c.id));
    EXPECT_TRUE(entry().getField()->isTextEditing());
    EXPECT_TRUE(window_->hasKeyboardFocus());
    // The drag-less clicks before it sent no value.
    const auto performsBefore = std::count_if(handler_->edits.begin(), handler_->edits.end(),
                                              [](const RecordingHandler::Edit& e) { return e.kind == 'p'; });
    // Only value messages are counted, because the first click's empty begin and end are expected.
    EXPECT_EQ(performsBefore, 0);
    handler_->edits.clear();

    typeAndReturn(c.typed);
    EXPECT_FALSE(entry().isOpen()) << c.typed;
    EXPECT_FALSE(window_->hasKeyboardFocus());
    const double expected = expectedFromText(c.id, c.typed);
    // Exactly one begin, one value and one end: a host records this as a single step.
    EXPECT_EQ(editLog(),
              "b" + std::to_string(c.id) + " p" + std::to_string(c.id) + " e" + std::to_string(c.id));
    EXPECT_DOUBLE_EQ(value(c.id), expected) << c.typed;
    EXPECT_EQ(valueText(c.id), controllerText(c.id, expected));
  }
  // The loop compares against the controller's own parsing; these two fixed texts would also catch
  // an error the entry and the controller share.
  EXPECT_EQ(valueText(AmpAttack), "250 ms");
  EXPECT_EQ(valueText(FilterCutoff), "2.50 kHz");
}

TEST_F(ValueEditing, TextThatDoesNotParseChangesNothingAndHints_EscapeAndAClickElsewhereCancel) {
  const double before = value(FilterCutoff);
  doubleClick(control(FilterCutoff));
  // Cleared after the double click, so that its empty bracket is gone and the log must stay empty
  // through the failed entry.
  handler_->edits.clear();
  typeAndReturn("loud");
  EXPECT_TRUE(entry().isOpen());
  EXPECT_TRUE(entry().getHint()->isVisible());
  EXPECT_EQ(entry().getHint()->getText(), "Not a value - try 440 or 2.5k");
  EXPECT_EQ(editLog(), "");
  EXPECT_EQ(value(FilterCutoff), before);

  // Retyped, it applies after all.
  typeAndReturn("1000");
  // The entry had stayed open, so the second text could be typed without another double click. A
  // bare 1000 is read as hertz.
  EXPECT_FALSE(entry().isOpen());
  EXPECT_FALSE(entry().getHint()->isVisible());
  EXPECT_EQ(valueText(FilterCutoff), "1.00 kHz");

  // Cleared once for both ways of cancelling, so the log checked at the end covers the two
  // together.
  handler_->edits.clear();
  doubleClick(control(FilterResonance));
  window_->typeText("90");
  window_->keyDown(0, ui::VirtualKey::Escape);
  EXPECT_FALSE(entry().isOpen());
  EXPECT_FALSE(window_->hasKeyboardFocus());

  doubleClick(control(FilterResonance));
  window_->typeText("90");
  click(*editor_->getTabs()[0]);  // a click elsewhere
  EXPECT_FALSE(entry().isOpen());
  // With the entry cancelled, a late Return must not apply the 90 typed before.
  window_->keyDown(0, ui::VirtualKey::Return);
  // One pair from each of the two double clicks and no p, so neither typed value was sent.
  EXPECT_EQ(editLog(), "b25 e25 b25 e25");  // the first clicks' own empty brackets only
  EXPECT_EQ(valueText(FilterResonance), "15%");
}

TEST_F(ValueEditing, TheRightClickMenuOfAKnobResetsAndOpensTheEntry) {
  set(FilterResonance, 0.8);
  rightClick(control(FilterResonance));
  ASSERT_TRUE(popup().isShown());
  std::vector<std::string> texts;
  for (const PopupItem& item : popup().getItems()) texts.push_back(item.text);
  // The first item is a heading with the current value, here the 0.8 set above.
  EXPECT_EQ(texts, (std::vector<std::string>{"80%", "Default", "Type a value\u2026"}));
  EXPECT_TRUE(popup().getItems()[0].header);
  window_->renderAll();
  EXPECT_TRUE(window_->writePng(picturePath("editor-knob-menu.png")));

  handler_->edits.clear();
  ASSERT_TRUE(pick("Default"));
  EXPECT_FALSE(popup().isShown());
  // A reset from the menu is a complete edit of its own, just like a typed value.
  EXPECT_EQ(editLog(), "b25 p25 e25");
  EXPECT_DOUBLE_EQ(value(FilterResonance), 0.15);

  rightClick(control(FilterResonance));
  // The ellipsis is one character, and pick compares the whole text, so three dots would not be
  // found.
  ASSERT_TRUE(pick("Type a value\u2026"));
  EXPECT_TRUE(entry().isOpen());
  typeAndReturn("30");
  EXPECT_EQ(valueText(FilterResonance), "30%");
}

TEST_F(ValueEditing, TheRightClickMenuOfAChoiceListsItsChoicesAndTypedChoicesNeedTheLabel) {
  rightClick(control(FilterType));
  ASSERT_TRUE(popup().isShown());
  const ParamSpec& spec = paramSpec(FilterType);
  // Four items come on top of the choices, one more than the three in a knob's menu.
  EXPECT_EQ(popup().getItems().size(), 4u + static_cast<size_t>(spec.choiceCount));
  window_->renderAll();
  EXPECT_TRUE(window_->writePng(picturePath("editor-choice-menu.png")));
  handler_->edits.clear();
  ASSERT_TRUE(pick(spec.choices[2]));
  EXPECT_EQ(editLog(), "b23 p23 e23");
  // The cast is unchecked and relies on this parameter's control being a MenuButton.
  EXPECT_EQ(static_cast<MenuButton&>(control(FilterType)).getText(), spec.choices[2]);

  // Typing a choice: its exact label, nothing else.
  rightClick(control(FilterType));
  ASSERT_TRUE(pick("Type a value\u2026"));
  // A number is refused here even though the parameter has a choice at that index, and the entry
  // stays open with a hint of its own instead of the one for numbers.
  typeAndReturn("2");
  EXPECT_TRUE(entry().isOpen());
  EXPECT_EQ(entry().getHint()->getText(), "Type a choice as the list shows it");
  typeAndReturn(spec.choices[1]);
  EXPECT_FALSE(entry().isOpen());
  EXPECT_EQ(static_cast<MenuButton&>(control(FilterType)).getText(), spec.choices[1]);

  // A switch has the menu too: its state, and its two choices.
  rightClick(control(OscBOn));
  ASSERT_TRUE(popup().isShown());
  // The heading is the state as the controller words it, so it equals one of the two choices; pick
  // has to pass over it.
  EXPECT_EQ(popup().getItems()[0].text, controllerText(OscBOn, value(OscBOn)));
  handler_->edits.clear();
  ASSERT_TRUE(pick(paramSpec(OscBOn).choices[1]));
  EXPECT_EQ(editLog(), "b10 p10 e10");
  // Two choices lie at the ends of the normalized range, so the second one is 1.0.
  EXPECT_EQ(value(OscBOn), 1.0);
}

TEST_F(ValueEditing, ClosingOrHidingTheWindowEndsAnOpenEntryWithoutApplyingIt) {
  doubleClick(control(FilterCutoff));
  window_->typeText("5k");
  // Cleared after the typing, so the log checked at the end starts with an entry still open.
  handler_->edits.clear();
  // Called as the platform layer would call it when the window is hidden, without any key or click
  // that could itself end the entry.
  editor_->getFrame()->platformHidden();
  EXPECT_FALSE(entry().isOpen());
  EXPECT_FALSE(window_->hasKeyboardFocus());

  // Saving a preset is the other text entry in the editor, and hiding the window has to end it as
  // well.
  click(*editor_->getPresetBar().getSaveButton());
  ASSERT_TRUE(editor_->getPresetBar().inSaveMode());
  editor_->getFrame()->platformHidden();
  EXPECT_FALSE(editor_->getPresetBar().inSaveMode());

  doubleClick(control(FilterCutoff));
  editor_->close();
  // The same editor is opened again, and the entry left open at closing must not come back with
  // it.
  ASSERT_TRUE(editor_->open(nullptr, ui::PlatformType::kOffscreen));
  EXPECT_FALSE(entry().isOpen());
  EXPECT_FALSE(entry().getField()->isVisible());
  // The pair comes from the second double click. No p means the 5k was dropped at the hiding and
  // closing sent nothing.
  EXPECT_EQ(editLog(), "b24 e24");  // the first click's empty bracket only
}

// The editor on a run loop, so the wheel's gesture can end on its timer.
class WheelGestures : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // An ASSERT in the base set-up returns only from that function, so without this check the
    // lines below could use a controller that was never made.
    if (HasFatalFailure()) return;
    handler_ = Steinberg::owned(new RecordingHandler());
    controller_->setComponentHandler(handler_);
  }
  void TearDown() override {
    // The content refers to the controller and has to go first. The handler is then detached
    // before the base class tears the controller down.
    content_.reset();
    if (controller_) controller_->setComponentHandler(nullptr);
    ControllerTest::TearDown();
  }
  // The frame gets the test's own run loop. Its timers fire only while a test runs that loop, so a
  // wheel gesture stays open until runFor is called, however slow the machine is.
  void open(const EditorContext& context = {}) {
    content_ = std::make_unique<EditorContent>(*controller_, context);
    ASSERT_TRUE(content_->open(nullptr, ui::PlatformType::kOffscreen, ui::FrameConfig{loop_}));
    window_ = ui::offscreenWindowOf(*content_->getFrame());
  }
  ui::CPoint centre(int32_t id) { return content_->getControl(id)->getFrameRect().getCenter(); }
  std::string log() const {
    std::string out;
    // Ids are left out: these tests look at how begins, values and ends follow each other.
    for (const auto& e : handler_->edits) out += (out.empty() ? "" : " ") + std::string(1, e.kind);
    return out;
  }

  std::shared_ptr<ui::PollRunLoop> loop_ = std::make_shared<ui::PollRunLoop>();
  TestHooks hooks_;  // outlives the content
  Steinberg::IPtr<RecordingHandler> handler_;
  std::unique_ptr<EditorContent> content_;
  ui::OffscreenWindow* window_ = nullptr;
};

TEST_F(WheelGestures, ANotchIsAHundredthOfTheRangeAndOneTurnIsOneEdit) {
  open();
  // Three notches take Resonance from 15 % to 18 %, then Shift two tenths of a step back.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(window_->wheel(centre(FilterResonance), 1));
  // Each Shift notch is a thousandth of the range: 0.15 + 0.03 - 0.002 = 0.178, which the label
  // rounds to 18%.
  for (int i = 0; i < 2; ++i) window_->wheel(centre(FilterResonance), -1, ui::ModifierKey::Shift);
  EXPECT_EQ(log(), "b p p p p p");  // still turning: no end yet
  EXPECT_NEAR(controller_->parameterValue(FilterResonance), 0.178, 1e-6);
  // The extra 150 ms leave the timer room to fire after the delay has passed.
  loop_->runFor(static_cast<int>(WheelGesture::kEndDelayMs) + 150);
  EXPECT_EQ(log(), "b p p p p p e");
  EXPECT_EQ(content_->getValueLabel(FilterResonance)->getText(), "18%");

  // Whole-number knobs step a number a notch; at the end of the range nothing is sent.
  handler_->edits.clear();
  window_->wheel(centre(OscAOctave), 1);
  // Shift does not make a whole-number step finer: this notch is a full octave too, so the two
  // reach +2.
  window_->wheel(centre(OscAOctave), 1, ui::ModifierKey::Shift);
  EXPECT_EQ(content_->getValueLabel(OscAOctave)->getText(), "+2");
  // Each control's turn is its own gesture, ending on its own.
  window_->wheel(centre(FilterResonance), 1);
  // The second b comes while the octave's gesture is still open; the first control is not ended by
  // turning another.
  EXPECT_EQ(log(), "b p p b p");
  loop_->runFor(static_cast<int>(WheelGesture::kEndDelayMs) + 150);
  EXPECT_EQ(log(), "b p p b p e e");
  handler_->edits.clear();
  controller_->setParamNormalized(FilterResonance, 1.0);
  // The content is told of the change, so that its knob stands at the top before the wheel turns.
  content_->parameterChanged(FilterResonance);
  window_->wheel(centre(FilterResonance), 1);
  // Not even a begin is sent, or the host would see an empty edit.
  EXPECT_EQ(log(), "");
}

TEST_F(WheelGestures, TheWheelStepsAChoiceThroughItsChoicesAndClosingEndsTheGesture) {
  open();
  auto& type = static_cast<MenuButton&>(*content_->getControl(FilterType));
  const ParamSpec& spec = paramSpec(FilterType);
  // The list reads downwards, so wheel down moves to a higher index, the opposite of a knob: 0 to
  // 1 to 2, then up to 1.
  window_->wheel(centre(FilterType), -1);  // down: the next in the list
  window_->wheel(centre(FilterType), -1);
  EXPECT_EQ(type.getText(), spec.choices[2]);
  window_->wheel(centre(FilterType), 1);
  EXPECT_EQ(type.getText(), spec.choices[1]);
  EXPECT_EQ(log(), "b p p p");
  // The loop is not run here, so this e can only come from the closing and not from the timer.
  // Without it the host would be left with an edit that never ends.
  content_->close();  // the window goes mid-turn: the host still sees the end
  EXPECT_EQ(log(), "b p p p e");
}

TEST_F(WheelGestures, InTheStandaloneProgramTheArrowKeysStepTheControlUnderThePointer) {
  EditorContext context;
  // Setting the hooks is what makes this the standalone editor. They also record notes, which lets
  // the test see whether a key was taken for one.
  context.standalone = &hooks_;
  open(context);
  // The pointer picks the control the keys act on; no click or focus is needed.
  window_->mouseMove(centre(FilterResonance));
  EXPECT_TRUE(window_->keyDown(0, ui::VirtualKey::Up));
  EXPECT_TRUE(window_->keyDown(0, ui::VirtualKey::Up, ui::ModifierKey::Shift));
  // 0.15 plus one step of 0.01 and one Shift step of 0.001.
  EXPECT_NEAR(controller_->parameterValue(FilterResonance), 0.161, 1e-6);
  window_->mouseMove(centre(FilterType));
  EXPECT_TRUE(window_->keyDown(0, ui::VirtualKey::Down));
  EXPECT_EQ(static_cast<MenuButton&>(*content_->getControl(FilterType)).getText(),
            paramSpec(FilterType).choices[1]);
  // Return types the value of the knob under the pointer.
  window_->mouseMove(centre(FilterCutoff));
  EXPECT_TRUE(window_->keyDown(0, ui::VirtualKey::Return));
  EXPECT_TRUE(content_->getValueEntry().isOpen());
  // None of the keys so far may have reached the program as a note.
  EXPECT_TRUE(hooks_.notes.empty());
  // Closes the entry, so that the keys below go to the controls and not into its text.
  window_->keyDown(0, ui::VirtualKey::Escape);

  // A value typed while the keys' gesture is still open ends that gesture first.
  loop_->runFor(static_cast<int>(WheelGesture::kEndDelayMs) + 150);
  // Cleared only after the loop has run, or the end of the earlier gestures would land in this
  // log.
  handler_->edits.clear();
  window_->mouseMove(centre(FilterResonance));
  window_->keyDown(0, ui::VirtualKey::Down);
  window_->keyDown(0, ui::VirtualKey::Return);
  window_->typeText("40");
  window_->keyDown(0, ui::VirtualKey::Return);
  // The first e stands before the second b although no time was given to the timer: opening or
  // applying the entry has to finish the keys' gesture, so that two edits of one parameter do not
  // overlap.
  EXPECT_EQ(log(), "b p e b p e");
  EXPECT_EQ(content_->getValueLabel(FilterResonance)->getText(), "40%");
}

TEST_F(ValueEditing, OscillatorTitlesFollowTheirSwitchAndOtherTitlesStayUnlit) {
  // Sections are gathered from all pages, but only those that are direct children of a page.
  std::vector<Section*> sections;
  for (ui::CViewContainer* page : editor_->getPages())
    for (size_t i = 0; i < page->getNbViews(); ++i)
      if (auto* s = dynamic_cast<Section*>(page->getView(i))) sections.push_back(s);
  ASSERT_FALSE(sections.empty());
  auto find = [&](const std::string& title) -> Section* {
    for (Section* s : sections)
      if (s->getTitle() == title) return s;
    return nullptr;
  };
  ASSERT_NE(find("OSC A"), nullptr);
  // Compared with the switch's value, so the check holds whichever way OSC A starts. OSC B is
  // expected to start off.
  EXPECT_EQ(find("OSC A")->isLit(), value(OscAOn) > 0.5);
  EXPECT_FALSE(find("OSC B")->isLit());
  click(control(OscBOn));
  EXPECT_TRUE(find("OSC B")->isLit());
  set(OscBOn, 0.0);  // the host's change too
  EXPECT_FALSE(find("OSC B")->isLit());
  // Every other section must stay unlit, even after the switching above.
  for (Section* s : sections) {
    if (s->getTitle() != "OSC A" && s->getTitle() != "OSC B") {
      EXPECT_FALSE(s->isLit()) << s->getTitle();
    }
  }
}

TEST_F(ValueEditing, TheLfoListSitsBelowItsRuleAndLongHelpStaysInsideItsColumn) {
  const ui::CRect lfo = control(LfoShape).getFrameRect();
  EXPECT_GE(lfo.top, EditorContent::kPageTop + 300 + 22 + 1);  // below the LFO title's rule

  // Every wrapped help text fits its box without being shortened, inside its column.
  ui::test::DrawSurface surface(100, 100);
  // The surface serves only for measuring text; nothing drawn on it is looked at.
  ui::CDrawContext& context = surface.context();
  int checked = 0;
  for (ui::CViewContainer* page : editor_->getPages()) {
    for (size_t i = 0; i < page->getNbViews(); ++i) {
      auto* label = dynamic_cast<FittedLabel*>(page->getView(i));
      if (!label) continue;
      ++checked;
      const ui::CRect r = label->getFrameRect();
      EXPECT_LE(r.right, EditorContent::kWidth - 14) << label->getText();
      // The font has to be set before the fitting, which measures with the context's current one.
      context.setFont(label->getFont());
      const auto lines =
          fitTextLines(context, label->getText(), label->getTextRect().getWidth(), label->maxLines());
      std::string joined;
      // The lines joined with single spaces give the original text only if no word was dropped or
      // cut short.
      for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
      EXPECT_EQ(joined, label->getText());
    }
  }
  // The exact count keeps the test from passing with no label found. A further FittedLabel placed
  // directly on a page changes it.
  EXPECT_EQ(checked, 2);  // the FX footnote and the HEAT help
}

}  // namespace
}  // namespace Tindral::test
