// The editor's undo, redo, A/B and clipboard, driven as a musician does (drags, Ctrl+clicks,
// the preset bar, the keys and the top bar's buttons) with the host seeing every edit; and
// the editor's sizes, kept in the user's settings.
#include <gtest/gtest.h>

#include "editor/controls/ring_knob.h"
#include "editor/controls/zel_button.h"
#include "editor/small_button.h"
#include "editor/zoom_setting.h"
#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "platform/settings_file.h"
#include "tests/editor/zel_editor_fixture.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using ParamId::FilterCutoff;
using ParamId::FilterResonance;
using ui::ModifierKey;

constexpr ui::Modifiers kCtrl{ModifierKey::Control};

ui::Modifiers ctrlShift() {
  ui::Modifiers m{ModifierKey::Control};
  m.add(ModifierKey::Shift);
  return m;
}

class EditBarTest : public EditorTest {
 protected:
  void dragDown(int32_t id, double pixels) {
    const ui::CPoint c = centreOf(control(id));
    window_->mouseDown(c);
    window_->mouseMove(ui::CPoint(c.x, c.y + pixels / 2), ui::MouseButton::Left);
    window_->mouseMove(ui::CPoint(c.x, c.y + pixels), ui::MouseButton::Left);
    window_->mouseUp(ui::CPoint(c.x, c.y + pixels));
  }
  EditBar& bar() { return editor_->getEditBar(); }
  double hostValue(int32_t id) const {
    for (auto it = handler_->edits.rbegin(); it != handler_->edits.rend(); ++it)
      if (it->kind == 'p' && static_cast<int32_t>(it->id) == id) return it->value;
    return -1;
  }
};

TEST_F(EditBarTest, UndoAndRedoWalkBackOverDragsResetsAndPresetsWithTheHostHearingEach) {
  const double start = value(FilterCutoff);
  dragDown(FilterCutoff, 40);
  const double dragged = value(FilterCutoff);
  ASSERT_LT(dragged, start);
  click(control(FilterResonance), kCtrl);  // reset to its default
  const double resonanceBefore = value(FilterResonance);
  click(*editor_->getPresetBar().getNextButton());
  EXPECT_FALSE(bar().getUndoButton()->isDimmed());
  EXPECT_TRUE(bar().getRedoButton()->isDimmed());

  handler_->edits.clear();
  EXPECT_TRUE(window_->keyDown('z', ui::VirtualKey::None, kCtrl));  // the preset load
  EXPECT_DOUBLE_EQ(value(FilterCutoff), dragged);
  EXPECT_DOUBLE_EQ(hostValue(FilterCutoff), dragged);
  // The knob shows the value it went back to.
  EXPECT_FLOAT_EQ(control(FilterCutoff).getValueNormalized(), static_cast<float>(dragged));
  click(*bar().getUndoButton());  // the reset
  EXPECT_DOUBLE_EQ(value(FilterResonance), resonanceBefore);
  window_->keyDown('Z', ui::VirtualKey::None, kCtrl);  // the drag; a capital as Shift Lock gives it
  EXPECT_DOUBLE_EQ(value(FilterCutoff), start);
  EXPECT_DOUBLE_EQ(hostValue(FilterCutoff), start);
  EXPECT_TRUE(bar().getUndoButton()->isDimmed());
  // Every edit the host got was a complete one.
  for (size_t i = 0; i + 2 < handler_->edits.size(); i += 3)
    EXPECT_EQ(
        std::string() + handler_->edits[i].kind + handler_->edits[i + 1].kind + handler_->edits[i + 2].kind,
        "bpe");

  window_->keyDown('z', ui::VirtualKey::None, ctrlShift());
  EXPECT_DOUBLE_EQ(value(FilterCutoff), dragged);
  window_->keyDown('y', ui::VirtualKey::None, kCtrl);
  click(*bar().getRedoButton());
  EXPECT_EQ(value(FilterCutoff), controller_->parameterValue(FilterCutoff));
  EXPECT_TRUE(bar().getRedoButton()->isDimmed());

  // The history is the controller's: closing and opening the window keeps it.
  editor_->close();
  ASSERT_TRUE(editor_->open(nullptr, ui::PlatformType::kOffscreen));
  window_ = ui::offscreenWindowOf(*editor_->getFrame());
  EXPECT_FALSE(bar().getUndoButton()->isDimmed());
  window_->keyDown('z', ui::VirtualKey::None, kCtrl);
  EXPECT_DOUBLE_EQ(value(FilterCutoff), dragged);
}

TEST_F(EditBarTest, KeysWithoutCtrlOrWhileTypingANameAreNotUndo) {
  dragDown(FilterCutoff, 40);
  const double dragged = value(FilterCutoff);
  window_->keyDown('z');
  ui::Modifiers ctrlAlt{ModifierKey::Control};
  ctrlAlt.add(ModifierKey::Alt);
  window_->keyDown('z', ui::VirtualKey::None, ctrlAlt);
  EXPECT_DOUBLE_EQ(value(FilterCutoff), dragged);
  click(*editor_->getPresetBar().getSaveButton());  // the name entry takes the keys
  window_->keyDown('z', ui::VirtualKey::None, kCtrl);
  EXPECT_DOUBLE_EQ(value(FilterCutoff), dragged);
}

TEST_F(EditBarTest, TheABSwitchComparesTwoSoundsAndCopiesAToB) {
  dragDown(FilterCutoff, 40);
  const double a = value(FilterCutoff);
  SmallButton& compare = *bar().getCompareButton();
  EXPECT_EQ(compare.getTitle(), "A / b");
  click(compare);
  EXPECT_EQ(controller_->shownSlot(), 1);
  EXPECT_EQ(compare.getTitle(), "a / B");
  EXPECT_TRUE(compare.isLit());
  dragDown(FilterCutoff, -60);
  const double b = value(FilterCutoff);
  ASSERT_NE(a, b);
  handler_->edits.clear();
  click(compare);
  EXPECT_DOUBLE_EQ(value(FilterCutoff), a);
  EXPECT_DOUBLE_EQ(hostValue(FilterCutoff), a);
  EXPECT_FLOAT_EQ(control(FilterCutoff).getValueNormalized(), static_cast<float>(a));
  click(compare);
  EXPECT_DOUBLE_EQ(value(FilterCutoff), b);
  click(*bar().getCopyButton());  // B shown: it becomes A
  EXPECT_DOUBLE_EQ(value(FilterCutoff), a);
}

TEST_F(EditBarTest, CopyAndPasteCarryASoundBetweenTwoEditors) {
  dragDown(FilterCutoff, 50);
  window_->keyDown('c', ui::VirtualKey::None, kCtrl);
  ASSERT_TRUE(window_->clipboardText());
  EXPECT_EQ(*window_->clipboardText(), writePresetText(controller_->currentPresetName(), [&] {
    NormalizedValues v{};
    for (int32_t id = 0; id < kParamCount; ++id) v[static_cast<size_t>(id)] = value(id);
    return v;
  }()));

  // A second instance with its own editor; its window's clipboard gets the text.
  IPtr<Controller> other = owned(new Controller());
  ASSERT_EQ(other->initialize(nullptr), Steinberg::kResultOk);
  IPtr<RecordingHandler> otherHost = owned(new RecordingHandler());
  other->setComponentHandler(otherHost);
  IPtr<ZelEditor> otherEditor = owned(new ZelEditor(*other, EditorContext{}, other.get()));
  ASSERT_TRUE(otherEditor->open(nullptr, ui::PlatformType::kOffscreen));
  ui::OffscreenWindow* otherWindow = ui::offscreenWindowOf(*otherEditor->getFrame());

  otherWindow->setClipboardText("not a sound, just a note to self");
  otherWindow->keyDown('v', ui::VirtualKey::None, kCtrl);
  EXPECT_TRUE(otherHost->edits.empty());
  EXPECT_FALSE(other->canUndo());

  otherWindow->setClipboardText(*window_->clipboardText());
  otherWindow->keyDown('v', ui::VirtualKey::None, kCtrl);
  for (int32_t id = 0; id < kParamCount; ++id)
    if (!paramSpec(id).performance) {
      EXPECT_NEAR(other->parameterValue(id), value(id), 1e-9) << id;
    }
  EXPECT_FALSE(otherHost->edits.empty());
  EXPECT_EQ(other->currentPresetName(), controller_->currentPresetName());
  otherWindow->keyDown('z', ui::VirtualKey::None, kCtrl);  // the paste is one step
  EXPECT_FALSE(other->canUndo());

  otherEditor->close();
  other->setComponentHandler(nullptr);
  other->terminate();
}

TEST_F(EditBarTest, EachSizeResizesTheViewIsKeptAndClicksLandOnTheirControl) {
  editor_->selectTab(3);
  ASSERT_EQ(editor_->getZoomButtons().size(), kZoomPercents.size());
  for (size_t i = 0; i < kZoomPercents.size(); ++i) {
    const int32_t percent = kZoomPercents[i];
    click(*editor_->getZoomButtons()[i]);
    const double s = percent / 100.0;
    EXPECT_EQ(editor_->getRect().getWidth(), std::lround(1000 * s)) << percent;
    EXPECT_EQ(editor_->getRect().getHeight(), std::lround(640 * s)) << percent;
    EXPECT_EQ(window_->pixelWidth(), static_cast<int>(std::ceil(1000 * s))) << percent;
    EXPECT_TRUE(editor_->getZoomButtons()[i]->isLit());
    EXPECT_EQ(platform::readSetting(platform::settingsFile(), "zoom"), std::to_string(percent));
    // A press in frame coordinates still finds the control drawn there.
    const ui::CView* target = editor_->getFrame()->findMouseTarget(centreOf(control(ParamId::Glide)));
    EXPECT_EQ(target, &control(ParamId::Glide));
  }
  // The size multiplies the host's content scale.
  click(*editor_->getZoomButtons()[3]);
  editor_->setContentScaleFactor(2);
  EXPECT_EQ(editor_->getRect().getWidth(), 3000);
  EXPECT_EQ(editor_->getFrame()->getScaleFactor(), 3.0);
  editor_->setContentScaleFactor(1);
  EXPECT_EQ(editor_->getRect().getWidth(), 1500);
  // The choice is the user's: the next editor opens at it, whatever its sound.
  IPtr<ZelEditor> next = owned(new ZelEditor(*controller_, EditorContext{}, controller_.get()));
  EXPECT_EQ(next->getZoomPercent(), 150);
  EXPECT_EQ(next->getRect().getWidth(), 1500);
  EXPECT_EQ(next->getRect().getHeight(), 960);

  // Other keys of the settings file stay; a value that is no size opens at 100 %.
  const auto file = platform::settingsFile();
  writeFile(file, "audio=jack\nzoom=150\nbuffer=256\n");
  click(*editor_->getZoomButtons()[4]);
  EXPECT_EQ(readFile(file), "audio=jack\nzoom=200\nbuffer=256\n");
  writeFile(file, "zoom=133\n");
  EXPECT_EQ(readZoomSetting(), 100);
}

TEST_F(EditBarTest, PicturesAt100And150PercentForTheEye) {
  for (const int32_t percent : {100, 150}) {
    editor_->chooseZoom(percent);
    for (int32_t page = 0; page < 4; ++page) {
      editor_->selectTab(page);
      window_->renderAll();
      ASSERT_TRUE(window_->writePng(
          picturePath("zoom-" + std::to_string(percent) + "-page" + std::to_string(page) + ".png")));
    }
  }
}

}  // namespace
}  // namespace Tindral::test
