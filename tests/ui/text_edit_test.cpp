// The text entry: focus by click, typing with a UTF-8 aware caret, Return to confirm, and
// reports of changed text when editing ends.
#include "view_test_support.h"

#include "ui/text_edit.h"

#include <functional>

namespace Tindral::ui::test {
namespace {

class TextEditTest : public FrameTest {
 protected:
  TextEditTest() {
    // Lies below the entry without overlapping it, so a click at (50, 80) is a click elsewhere.
    other = probe(CRect(0, 60, 200, 100), "other");
    edit = add(new CTextEdit(CRect(10, 10, 190, 36), &recorder, 1004, "Init"));
    edit->setHoriAlign(kLeftText);
  }
  // The default point is far to the right of the short left-aligned text, so the caret lands at
  // its end.
  void focusByClick(CPoint where = CPoint(180, 20)) {
    window->mouseDown(where);
    window->mouseUp(where);
  }
  bool press(VirtualKey key, char32_t c = 0) { return window->keyDown(c, key); }

  ProbeView* other;
  CTextEdit* edit;
};

TEST_F(TextEditTest, AClickFocusesItAndStartsEditingAtTheEnd) {
  EXPECT_FALSE(window->keyDown('x')) << "keys do nothing before it has the focus";
  focusByClick();
  EXPECT_EQ(frame->getFocusView(), edit);
  EXPECT_TRUE(edit->isTextEditing());
  EXPECT_TRUE(window->hasKeyboardFocus());
  // The caret is a byte offset into the UTF-8 text. For "Init" that equals the number of
  // characters.
  EXPECT_EQ(edit->getCaret(), 4u);
}

TEST_F(TextEditTest, EditingKeysMoveTheCaretOverWholeCharacters) {
  focusByClick();
  struct Step {
    const char* typed;  // text typed first, or null
    VirtualKey key;
    const char* text;
    size_t caret;
  };
  // Each step starts from the state the one before it left. In bytes, "Init! " is 6, é is 2, € is
  // 3 and the emoji is 4, so the caret begins at 15; Back takes it to 11, then Left to 8 and to 6.
  // It must never stop inside a character.
  const Step steps[] = {
      {"! é€😀", VirtualKey::None, "Init! é€😀", 15}, {nullptr, VirtualKey::Back, "Init! é€", 11},
      {nullptr, VirtualKey::Left, "Init! é€", 8},   {nullptr, VirtualKey::Left, "Init! é€", 6},
      {nullptr, VirtualKey::Delete, "Init! €", 6},  {nullptr, VirtualKey::Right, "Init! €", 9},
      {nullptr, VirtualKey::Right, "Init! €", 9},   {nullptr, VirtualKey::Delete, "Init! €", 9},
      {nullptr, VirtualKey::Home, "Init! €", 0},    {nullptr, VirtualKey::Back, "Init! €", 0},
      {"My ", VirtualKey::None, "My Init! €", 3},   {nullptr, VirtualKey::End, "My Init! €", 12},
  };
  for (const Step& s : steps) {
    if (s.typed) {
      EXPECT_TRUE(window->typeText(s.typed));
    }
    if (s.key != VirtualKey::None) {
      // Keys with nothing to do, such as Right at the end or Back at the start, are still taken,
      // so they do not fall through to another handler.
      EXPECT_TRUE(press(s.key));
    }
    EXPECT_EQ(edit->getText(), s.text);
    EXPECT_EQ(edit->getCaret(), s.caret) << s.text;
  }
  EXPECT_TRUE(recorder.log.empty()) << "nothing is reported while typing";
}

TEST_F(TextEditTest, IllFormedTypedTextArrivesAsOneReplacementCharacterEach) {
  focusByClick();
  // The literal is split because "b" is a hex digit and would be read as part of the escape before
  // it. The two bytes E2 82 start a three-byte character that never ends and become one
  // replacement; FF is not valid in UTF-8 and becomes another.
  EXPECT_TRUE(
      window->typeText("\xE2\x82"
                       "b\xFF"));
  EXPECT_EQ(edit->getText(),
            "Init\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  // 4 bytes of "Init", 3 for each of the two replacement characters and 1 for "b".
  EXPECT_EQ(edit->getCaret(), 11u);
}

// Ctrl+A selects the whole name, so a new one can be typed over it; each editing key then
// acts on the selection as text fields do.
TEST_F(TextEditTest, ControlASelectsAllAndTheNextKeyActsOnTheSelection) {
  const Modifiers control{ModifierKey::Control};
  struct Case {
    const char* name;
    std::function<bool()> then;
    const char* text;
    size_t caret;
  };
  const Case cases[] = {
      {"typing replaces it", [&] { return window->typeText("Pad"); }, "Pad", 3},
      {"Backspace removes it", [&] { return press(VirtualKey::Back); }, "", 0},
      {"Delete removes it", [&] { return press(VirtualKey::Delete); }, "", 0},
      {"Left goes to its start", [&] { return press(VirtualKey::Left); }, "Init", 0},
      {"Right goes to its end", [&] { return press(VirtualKey::Right); }, "Init", 4},
  };
  for (const Case& c : cases) {
    edit->setText("Init");
    // Clicks within the text on purpose. With the caret already at 4, the case for Right could
    // pass without any selection having been collapsed.
    focusByClick(CPoint(20, 20));
    ASSERT_NE(edit->getCaret(), 4u) << "the click put the caret inside the text";
    EXPECT_TRUE(window->keyDown('a', VirtualKey::None, control)) << c.name;
    EXPECT_TRUE(edit->hasSelection());
    EXPECT_EQ(edit->getSelectionStart(), 0u);
    EXPECT_EQ(edit->getSelectionEnd(), 4u);
    EXPECT_TRUE(c.then()) << c.name;
    EXPECT_EQ(edit->getText(), c.text) << c.name;
    EXPECT_EQ(edit->getCaret(), c.caret) << c.name;
    EXPECT_FALSE(edit->hasSelection()) << c.name;
    // Ends the editing, so the next round sets its text and clicks into an entry that is no longer
    // in use.
    frame->setFocusView(nullptr);
  }

  // Shift+Ctrl+A too; on a layout without Latin letters, the key in A's place.
  edit->setText("Init");
  focusByClick();
  Modifiers shiftControl = control;
  shiftControl.add(ModifierKey::Shift);
  EXPECT_TRUE(window->keyDown('A', VirtualKey::None, shiftControl));
  EXPECT_TRUE(edit->hasSelection());
  // Drops the selection, so the check after the next key cannot pass on the one made here.
  EXPECT_TRUE(press(VirtualKey::End));
  // The character is no Latin letter, so the shortcut has to be recognised by the key code.
  KeyboardEvent russian;
  russian.character = U'\u0444';  // the Cyrillic letter on the A key
  russian.keyCode = 30;
  russian.modifiers = control;
  EXPECT_TRUE(window->key(russian));
  EXPECT_EQ(edit->getSelectionEnd() - edit->getSelectionStart(), 4u);
  // The selection shows: the band behind the text differs from the plain background.
  window->renderAll();
  // Sampled near the entry's lower edge while the text is selected, then again after End has
  // removed the selection. The entry keeps the focus in between, so the selection is what differs.
  const CColor band = window->pixel(20, 29);
  press(VirtualKey::End);
  window->renderAll();
  EXPECT_NE(window->pixel(20, 29), band);
}

TEST_F(TextEditTest, ControlAndAltCharactersAndOtherKeysAreNotTyped) {
  focusByClick();
  Modifiers control{ModifierKey::Control};
  Modifiers alt{ModifierKey::Alt};
  // False means the key was not handled. The Tab below carries a character, yet that is not typed
  // either.
  EXPECT_FALSE(window->keyDown('s', VirtualKey::None, control));
  EXPECT_FALSE(window->keyDown('s', VirtualKey::None, alt));
  EXPECT_FALSE(press(VirtualKey::Escape));
  EXPECT_FALSE(press(VirtualKey::Tab, '\t'));
  EXPECT_FALSE(window->keyUp('a'));
  EXPECT_EQ(edit->getText(), "Init");
}

TEST_F(TextEditTest, ReturnSetsTheFlagReportsOnceAndDropsTheFocus) {
  for (VirtualKey key : {VirtualKey::Return, VirtualKey::Enter}) {
    recorder.log.clear();
    focusByClick();
    window->typeText("x");
    EXPECT_TRUE(press(key));
    EXPECT_TRUE(edit->getWasReturnPressed());
    // The entry reports through valueChanged, whose value stays 0; the new text has to be read
    // from the entry. Return reports and then drops the focus, and that must not report the same
    // text again.
    EXPECT_EQ(recorder.log, (Log{"value 0"})) << "one report, not another on losing the focus";
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_FALSE(edit->isTextEditing());
    EXPECT_FALSE(window->hasKeyboardFocus());
    // Reset by hand, so the second round shows that Enter sets the flag too.
    edit->setWasReturnPressed(false);
  }
  EXPECT_EQ(edit->getText(), "Initxx");
}

TEST_F(TextEditTest, LeavingReportsOnlyChangedText) {
  focusByClick();
  window->mouseDown(CPoint(50, 80));  // elsewhere
  window->mouseUp(CPoint(50, 80));
  EXPECT_FALSE(edit->isTextEditing());
  EXPECT_TRUE(recorder.log.empty());

  focusByClick();
  window->typeText("!");
  window->mouseDown(CPoint(50, 80));
  window->mouseUp(CPoint(50, 80));
  // One report for the changed text. The flag stays false, which lets a listener tell leaving the
  // entry from confirming it.
  EXPECT_EQ(recorder.log, (Log{"value 0"}));
  EXPECT_FALSE(edit->getWasReturnPressed());
}

TEST_F(TextEditTest, HidingTheFocusedEntryEndsEditing) {
  focusByClick();
  edit->setVisible(false);
  EXPECT_EQ(frame->getFocusView(), nullptr);
  EXPECT_FALSE(edit->isTextEditing());
  EXPECT_FALSE(window->hasKeyboardFocus());
  EXPECT_FALSE(window->keyDown('x'));
}

TEST_F(TextEditTest, TheWindowLosingTheKeyboardEndsEditingAndReportsTheText) {
  focusByClick();
  window->typeText("!");
  // Losing the keyboard acts like a click elsewhere: the typed text is kept and reported, not
  // taken back.
  window->focusChanged(false);
  EXPECT_EQ(frame->getFocusView(), nullptr);
  EXPECT_FALSE(edit->isTextEditing());
  EXPECT_FALSE(edit->getWasReturnPressed());
  EXPECT_EQ(edit->getText(), "Init!");
  EXPECT_EQ(recorder.log, (Log{"value 0"}));
}

TEST_F(TextEditTest, AClickPutsTheCaretAtTheNearestCharacter) {
  focusByClick(CPoint(11, 20));
  EXPECT_EQ(edit->getCaret(), 0u);
  focusByClick(CPoint(189, 20));
  EXPECT_EQ(edit->getCaret(), 4u);
  // Two characters but four bytes, so the caret at 4 is still at the end. The next text has only
  // two bytes and pulls the caret back to 2.
  edit->setText("éé");
  EXPECT_EQ(edit->getCaret(), 4u);
  edit->setText("é");
  EXPECT_EQ(edit->getCaret(), 2u) << "the caret stays inside a shorter text";
}

TEST_F(TextEditTest, TheCaretIsDrawnWhileEditing) {
  // With no text to draw, a pixel in the font colour can only come from the caret.
  edit->setText("");
  edit->setFontColor(CColor(0, 255, 0));
  const auto greenInRow = [&] {
    window->render();
    for (int x = 10; x < 190; ++x)
      if (window->pixel(x, 23) == CColor(0, 255, 0)) return true;
    return false;
  };
  EXPECT_FALSE(greenInRow());
  focusByClick();
  EXPECT_TRUE(greenInRow());
}

// Takes the entry out of its container as soon as it reports (an entry that edits a name
// in place and goes away once done).
struct RemovingListener : IControlListener {
  void valueChanged(CControl* c) override {
    ++reports;
    // This runs while the entry is already being removed, so the call is nested inside the outer
    // removeView. The entry may be gone afterwards, so it is counted first and not touched again.
    c->getParentView()->removeView(c);
  }
  int reports = 0;
};

class CountedEdit : public CTextEdit {
 public:
  CountedEdit(const CRect& r, IControlListener* l, int& destroyed)
      : CTextEdit(r, l, 5), destroyed_(destroyed) {}
  ~CountedEdit() override { ++destroyed_; }

 private:
  int& destroyed_;
};

// Removing the entry (or its page) ends the editing, whose report removes the entry again.
TEST_F(TextEditTest, AnEntryWhoseReportRemovesItCanBeRemovedWhileEditing) {
  for (const bool wholePage : {false, true}) {
    RemovingListener listener;
    int destroyed = 0;
    auto* page = add(new CViewContainer(CRect(0, 0, 200, 60)));
    auto* entry = add(new CountedEdit(CRect(10, 10, 190, 36), &listener, destroyed), page);
    frame->setFocusView(entry);
    // The text has to change, since an unchanged entry ends its editing without a report and the
    // nested removal would not happen.
    window->typeText("x");
    if (wholePage)
      frame->removeView(page);
    else
      page->removeView(entry);
    // One report and one destruction: the nested removal must neither end the editing a second
    // time nor release the entry twice.
    EXPECT_EQ(listener.reports, 1) << wholePage;
    EXPECT_EQ(destroyed, 1) << wholePage;
    EXPECT_EQ(frame->getFocusView(), nullptr);
    // After the whole page was removed its pointer may no longer be used. In the other case the
    // page is still there, now empty, and is taken out before the next round.
    if (!wholePage) {
      EXPECT_EQ(page->getNbViews(), 0u);
      frame->removeView(page);
    }
  }
}

}  // namespace
}  // namespace Tindral::ui::test
