// The editor shell offscreen: pages and tabs, bound controls and their edits, value texts,
// Ctrl+click to default, and the refresh that brings outside changes back.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "editor/controls/ring_knob.h"
#include "editor/controls/tab_button.h"
#include "editor/standalone_hooks.h"
#include "model/params.h"
#include "tests/editor/test_hooks.h"
#include "tests/editor/zel_editor_fixture.h"
#include "ui/knob.h"
#include "ui/view_container.h"

namespace Tindral::test {
namespace {

using namespace ParamId;

TEST_F(EditorTest, BuildsFourPagesWithEveryParameterBoundAndDrawsEachPage) {
  EXPECT_EQ(editor_->getFrame()->getViewSize(), ui::CRect(0, 0, 1000, 640));
  EXPECT_FALSE(editor_->isStandalone());
  EXPECT_EQ(editor_->getKnobMode(), ui::kLinearMode);
  ASSERT_EQ(editor_->getPages().size(), 4u);
  ASSERT_EQ(editor_->getTabs().size(), 4u);
  EXPECT_EQ(editor_->getDisplays().size(), 9u);  // 2 waves, filter, 2 envelopes, LFO, delay, reverb, heat

  // Every parameter but the three performance controls has exactly one control.
  for (int32_t id = 0; id < kParamCount; ++id) {
    const bool performance = paramSpec(id).performance;
    EXPECT_EQ(editor_->getControl(id) == nullptr, performance) << id;
    if (auto* c = editor_->getControl(id)) {
      EXPECT_EQ(c->getTag(), id);
    }
  }
  // Knob value texts start as the controller's texts.
  EXPECT_EQ(valueText(FilterCutoff), controllerText(FilterCutoff, value(FilterCutoff)));
  EXPECT_EQ(editor_->getValueLabel(Volume), nullptr);  // the header knob has no labels
  EXPECT_TRUE(static_cast<RingKnob&>(control(FilterEnvAmount)).isBipolar());
  EXPECT_FALSE(static_cast<RingKnob&>(control(FilterCutoff)).isBipolar());

  const char* names[] = {"osc", "fx", "heat", "global"};
  for (int32_t page = 0; page < 4; ++page) {
    click(*editor_->getTabs()[static_cast<size_t>(page)]);
    EXPECT_EQ(editor_->getCurrentTab(), page);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(editor_->getPages()[static_cast<size_t>(i)]->isVisible(), i == page);
      EXPECT_EQ(editor_->getTabs()[static_cast<size_t>(i)]->isSelected(), i == page);
    }
    window_->renderAll();
    EXPECT_TRUE(window_->writePng(picturePath(std::string("editor-") + names[page] + ".png")));
  }
  // At the host's scale 2 the window has twice the pixels each way, drawn at that size.
  editor_->getFrame()->setScaleFactor(2);
  window_->renderAll();
  EXPECT_EQ(window_->pixelWidth(), 2000);
  EXPECT_EQ(window_->pixelHeight(), 1280);
  EXPECT_TRUE(window_->writePng(picturePath("editor-global-scale2.png")));
  editor_->getFrame()->setScaleFactor(1);

  // The tab already selected keeps its page and repaints.
  window_->render();
  click(*editor_->getTabs()[3]);
  EXPECT_EQ(editor_->getCurrentTab(), 3);
  EXPECT_TRUE(editor_->getPages()[3]->isVisible());
  EXPECT_TRUE(window_->render());
}

TEST_F(EditorTest, KnobDragReachesTheHostAsOneBracketedEditWithTheValueText) {
  ui::CControl& knob = control(FilterCutoff);
  const ui::CPoint c = centreOf(knob);
  const double before = value(FilterCutoff);
  window_->mouseDown(c);
  window_->mouseMove(ui::CPoint(c.x, c.y + 20), ui::MouseButton::Left);
  window_->mouseMove(ui::CPoint(c.x, c.y + 40), ui::MouseButton::Left);
  window_->mouseUp(ui::CPoint(c.x, c.y + 40));

  EXPECT_EQ(editLog(), "b24 p24 p24 e24");
  EXPECT_LT(value(FilterCutoff), before);  // dragged down
  EXPECT_NEAR(value(FilterCutoff), knob.getValueNormalized(), 1e-7);
  EXPECT_NEAR(handler_->edits[2].value, value(FilterCutoff), 1e-7);
  EXPECT_EQ(valueText(FilterCutoff), controllerText(FilterCutoff, value(FilterCutoff)));
}

TEST_F(EditorTest, CtrlClickSetsTheDefaultInsideOneEdit) {
  set(FilterEnvAmount, 0.9);
  ui::Modifiers ctrl;
  ctrl.add(ui::ModifierKey::Control);
  click(control(FilterEnvAmount), ctrl);
  EXPECT_EQ(editLog(), "b27 p27 e27");
  EXPECT_DOUBLE_EQ(value(FilterEnvAmount), 0.5);
  EXPECT_EQ(valueText(FilterEnvAmount), controllerText(FilterEnvAmount, 0.5));
}

TEST_F(EditorTest, ToggleAndChoiceListEditsAreBracketed) {
  click(control(OscBOn));
  EXPECT_EQ(editLog(), "b10 p10 e10");
  EXPECT_NE(value(OscBOn), 0.0);
  handler_->edits.clear();

  // The filter type list opens in the frame-wide popup; its last entry is picked.
  click(control(FilterType));
  PopupList* popup = editor_->getPresetBar().getPopupList();
  ASSERT_TRUE(popup->isShown());
  const PopupItem& last = popup->getItems().back();
  window_->mouseDown(last.rect.getCenter());
  window_->mouseUp(last.rect.getCenter());
  EXPECT_FALSE(popup->isShown());
  EXPECT_EQ(editLog(), "b23 p23 e23");
  EXPECT_DOUBLE_EQ(value(FilterType), 1.0);
}

TEST_F(EditorTest, RefreshBringsAutomationIntoKnobTextAndDisplaysButNotUnderADrag) {
  window_->render();
  set(FilterCutoff, 0.3);
  EXPECT_FLOAT_EQ(control(FilterCutoff).getValue(), 0.3f);
  EXPECT_EQ(valueText(FilterCutoff), controllerText(FilterCutoff, 0.3));
  // Of the displays shown only the filter's reads the cutoff: it alone is repainted (the
  // others are drawn afresh when their page shows).
  int dirty = 0;
  for (ui::CView* display : editor_->getDisplays())
    if (display->isShownInFrame() && display->isDirty()) ++dirty;
  EXPECT_EQ(dirty, 1);
  // The refresh sends nothing back to the host.
  EXPECT_TRUE(handler_->edits.empty());

  // While the user holds the knob, the host's value shows in the text only.
  ui::CControl& knob = control(FilterCutoff);
  window_->mouseDown(centreOf(knob));
  set(FilterCutoff, 0.1);
  EXPECT_FLOAT_EQ(knob.getValue(), 0.3f);
  EXPECT_EQ(valueText(FilterCutoff), controllerText(FilterCutoff, 0.1));
  window_->mouseUp(centreOf(knob));

  // Choice buttons and toggles follow too.
  set(FilterType, 1.0);
  set(OscAOn, 0.0);
  EXPECT_FLOAT_EQ(control(FilterType).getValue(), 1.0f);
  EXPECT_FLOAT_EQ(control(OscAOn).getValue(), 0.0f);
}

TEST_F(EditorTest, AParameterWithoutControlRepaintsNothing) {
  window_->render();
  set(PitchBend, 0.9);
  set(FilterCutoff, value(FilterCutoff) + 1e-7);  // within the tolerance
  EXPECT_FALSE(window_->render());
}

TEST_F(EditorTest, ReopensOnTheFirstPageAndRefusesASecondOpen) {
  EXPECT_FALSE(editor_->open(nullptr, ui::PlatformType::kOffscreen));
  click(*editor_->getTabs()[2]);
  editor_->close();
  EXPECT_EQ(editor_->getFrame(), nullptr);
  EXPECT_EQ(editor_->getControl(FilterCutoff), nullptr);

  set(FilterCutoff, 0.2);  // changed while closed
  ASSERT_TRUE(editor_->open(nullptr, ui::PlatformType::kOffscreen));
  EXPECT_EQ(editor_->getCurrentTab(), 0);
  EXPECT_TRUE(editor_->getPages()[0]->isVisible());
  EXPECT_FALSE(editor_->getPages()[2]->isVisible());
  EXPECT_FLOAT_EQ(control(FilterCutoff).getValue(), 0.2f);
  EXPECT_EQ(valueText(FilterCutoff), controllerText(FilterCutoff, 0.2));
}

// A plug-in editor and a standalone one in one process at once, each with its own context:
// the sizes, the play panel, the keys and the notes on close follow each editor's own.
TEST_F(EditorTest, EditorsOfDifferentContextsLiveSideBySide) {
  TestHooks hooks;
  auto standalone = Steinberg::owned(new ZelEditor(*controller_, EditorContext{&hooks}, controller_.get()));
  ASSERT_TRUE(standalone->open(nullptr, ui::PlatformType::kOffscreen));
  // Made while the standalone editor is open, and over the same controller.
  auto plugin = Steinberg::owned(new ZelEditor(*controller_, EditorContext{}, controller_.get()));
  ASSERT_TRUE(plugin->open(nullptr, ui::PlatformType::kOffscreen));

  for (const auto& [editor, height, standaloneEditor] :
       {std::tuple{standalone.get(), 764, true}, std::tuple{plugin.get(), 640, false},
        std::tuple{editor_.get(), 640, false}}) {
    Steinberg::ViewRect r;
    editor->getSize(&r);
    EXPECT_EQ(r.getWidth(), 1000);
    EXPECT_EQ(r.getHeight(), height);
    EXPECT_EQ(editor->getFrame()->getViewSize().getHeight(), height);
    EXPECT_EQ(editor->isStandalone(), standaloneEditor);
    EXPECT_EQ(editor->getPlayPanel().isBuilt(), standaloneEditor);
  }

  // The computer keyboard plays only in the standalone editor.
  ui::OffscreenWindow* pluginWindow = ui::offscreenWindowOf(*plugin->getFrame());
  ui::OffscreenWindow* standaloneWindow = ui::offscreenWindowOf(*standalone->getFrame());
  pluginWindow->keyDown('a', {}, {}, false);
  pluginWindow->keyUp('a', {}, {});
  EXPECT_TRUE(hooks.notes.empty());
  standaloneWindow->keyDown('a', {}, {}, false);
  standaloneWindow->keyUp('a', {}, {});
  EXPECT_EQ(hooks.noteLog(), (std::vector<std::string>{"on 60", "off 60"}));

  // An edit in one editor shows in the others.
  click(control(OscBOn));
  EXPECT_NE(value(OscBOn), 0.0);
  EXPECT_FLOAT_EQ(plugin->getControl(OscBOn)->getValue(), static_cast<float>(value(OscBOn)));
  EXPECT_FLOAT_EQ(standalone->getControl(OscBOn)->getValue(), static_cast<float>(value(OscBOn)));

  // Closing the plug-in editor silences nothing; closing the standalone one does.
  plugin->close();
  EXPECT_TRUE(hooks.calls.empty());
  standalone->close();
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"allNotesOff"}));
}

// An editor that goes away, closed or still open, hears of no change after it.
TEST_F(EditorTest, AnEditorThatIsGoneIsToldNothing) {
  auto open = Steinberg::owned(new ZelEditor(*controller_, EditorContext{}, controller_.get()));
  ASSERT_TRUE(open->open(nullptr, ui::PlatformType::kOffscreen));
  open = nullptr;  // released while open
  auto closed = Steinberg::owned(new ZelEditor(*controller_, EditorContext{}, controller_.get()));
  ASSERT_TRUE(closed->open(nullptr, ui::PlatformType::kOffscreen));
  closed->close();
  set(FilterCutoff, 0.3);  // would reach freed or closed editors (the sanitizers see it)
  controller_->loadPreset(3);
  EXPECT_FLOAT_EQ(control(FilterCutoff).getValue(), static_cast<float>(value(FilterCutoff)));
}

}  // namespace
}  // namespace Tindral::test
