// Undo and redo, A/B and sound text: the history's own rules, then the controller as the
// editor's host, with the host (a recording component handler) seeing every edit.
#include <gtest/gtest.h>

#include "base/source/fstreamer.h"
#include "model/factory_presets.h"
#include "model/params.h"
#include "model/preset_format.h"
#include "presets/edit_history.h"
#include "presets/sound_text.h"
#include "tests/plugin/controller_test_support.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using ParamId::FilterCutoff;
using ParamId::FilterResonance;

TEST(EditHistory, AStepKeepsTheFirstBeforeAndTheLastAfterOfEachId) {
  EditHistory history;
  history.beginStep();
  history.record(FilterCutoff, 0.5, 0.6);
  history.beginStep();  // an overlapping gesture joins the step
  history.record(FilterResonance, 0.1, 0.2);
  history.endStep();
  history.record(FilterCutoff, 0.6, 0.7);
  history.endStep();
  ASSERT_EQ(history.undoCount(), 1u);
  const EditHistory::Step step = history.takeUndo();
  ASSERT_EQ(step.size(), 2u);
  EXPECT_EQ(step[0].id, FilterCutoff);
  EXPECT_EQ(step[0].before, 0.5);
  EXPECT_EQ(step[0].after, 0.7);
  EXPECT_TRUE(history.canRedo());
  EXPECT_EQ(history.takeRedo().size(), 2u);
  EXPECT_FALSE(history.canRedo());
}

TEST(EditHistory, NoOpStepsAreDroppedNewStepsClearRedoAndTheOldestGoes) {
  EditHistory history;
  history.beginStep();
  history.record(FilterCutoff, 0.5, 0.6);
  history.record(FilterCutoff, 0.6, 0.5);  // dragged back where it started
  history.endStep();
  EXPECT_FALSE(history.canUndo());

  history.record(FilterCutoff, 0.5, 0.6);  // a perform outside a gesture stands alone
  history.record(FilterCutoff, 0.6, 0.7);
  EXPECT_EQ(history.undoCount(), 2u);
  history.takeUndo();
  history.record(FilterResonance, 0, 1);
  EXPECT_FALSE(history.canRedo());

  for (size_t i = 0; i < EditHistory::kMaxSteps + 5; ++i) history.record(1, double(i), double(i + 1));
  EXPECT_EQ(history.undoCount(), EditHistory::kMaxSteps);
  EXPECT_GE(EditHistory::kMaxSteps, 100u);
  EditHistory::Step last;
  while (history.canUndo()) last = history.takeUndo();
  EXPECT_EQ(last[0].before, 5.0);  // the first five went
  // Nothing is undone while a gesture is open.
  history.beginStep();
  EXPECT_TRUE(history.takeRedo().empty());
}

TEST(SoundText, OnlyTextWithAParameterLineIsASound) {
  NormalizedValues values = defaultNormalizedValues();
  values[FilterCutoff] = 0.25;
  const auto sound = readSoundText(writePresetText("Shared Bass", values));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->name, "Shared Bass");
  EXPECT_NEAR(sound->values[FilterCutoff], 0.25, 1e-9);
  for (const char* text : {"", "hello, try this sound!", "Tindral preset 2\nname=Empty\n", "/home/me/x.tdp",
                           "24=7\n", "999=0.5\n"})
    EXPECT_FALSE(readSoundText(text)) << text;
  EXPECT_TRUE(readSoundText("24=0.5"));  // one line, no header: a version 1 sound
  // A name cut or damaged on its way is still a clean name of at most 40 characters.
  EXPECT_EQ(readSoundText("name=Caf\xC3\n24=0.5\n")->name, "Caf\xEF\xBF\xBD");
  EXPECT_EQ(readSoundText("name=" + std::string(60, 'x') + "\r\n24=0.5\n")->name, std::string(40, 'x'));
  EXPECT_FALSE(readSoundText(std::string(kMaxSoundTextBytes + 1, '\n') + "24=0.5\n"));
}

class UndoTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    if (HasFatalFailure()) return;
    handler_ = owned(new RecordingHandler());
    controller_->setComponentHandler(handler_);
  }
  void TearDown() override {
    if (controller_) controller_->setComponentHandler(nullptr);
    ControllerTest::TearDown();
  }
  EditorHost& host() { return *controller_; }
  void drag(int32_t id, std::initializer_list<double> values) {
    host().beginGesture(id);
    for (double v : values) host().performGesture(id, v);
    host().endGesture(id);
  }
  // The last value the host was sent for id, or -1.
  double hostValue(int32_t id) const {
    for (auto it = handler_->edits.rbegin(); it != handler_->edits.rend(); ++it)
      if (it->kind == 'p' && static_cast<int32_t>(it->id) == id) return it->value;
    return -1;
  }
  // Every perform of the log sits between a begin and an end of its id.
  void expectBracketed() const {
    int32_t open = -1;
    for (const auto& e : handler_->edits) {
      if (e.kind == 'b') {
        EXPECT_EQ(open, -1);
        open = static_cast<int32_t>(e.id);
      } else if (e.kind == 'p') {
        EXPECT_EQ(open, static_cast<int32_t>(e.id));
      } else {
        EXPECT_EQ(open, static_cast<int32_t>(e.id));
        open = -1;
      }
    }
    EXPECT_EQ(open, -1);
  }
  std::string stateBytes() {
    auto stream = owned(new MemoryStream());
    EXPECT_EQ(controller_->getState(stream), kResultOk);
    return bytesOf(*stream);
  }
  IPtr<RecordingHandler> handler_;
};

TEST_F(UndoTest, DragsAndPresetLoadsAreStepsTheHostHearsUndone) {
  const double start = value(FilterCutoff);
  drag(FilterCutoff, {0.3, 0.2, 0.1});
  drag(FilterResonance, {0.9});
  host().loadPreset(3);
  const double loadedCutoff = value(FilterCutoff);
  ASSERT_TRUE(host().canUndo());

  handler_->edits.clear();
  host().undo();  // the preset load, all of it
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.1);
  EXPECT_DOUBLE_EQ(value(FilterResonance), 0.9);
  EXPECT_DOUBLE_EQ(hostValue(FilterCutoff), loadedCutoff == 0.1 ? -1 : 0.1);
  host().undo();
  host().undo();
  EXPECT_DOUBLE_EQ(value(FilterCutoff), start);
  EXPECT_DOUBLE_EQ(hostValue(FilterCutoff), start);
  EXPECT_FALSE(host().canUndo());
  expectBracketed();

  host().redo();
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.1);
  EXPECT_DOUBLE_EQ(hostValue(FilterCutoff), 0.1);
  host().redo();
  host().redo();
  EXPECT_DOUBLE_EQ(value(FilterCutoff), loadedCutoff);
  EXPECT_FALSE(host().canRedo());
  expectBracketed();
}

TEST_F(UndoTest, TheHostsOwnChangesAreNoStep) {
  set(FilterCutoff, 0.42);  // automation
  auto state = streamOf(Bytes().i32(0).str());
  controller_->setState(state);
  EXPECT_FALSE(host().canUndo());
  drag(FilterCutoff, {0.2});
  set(FilterCutoff, 0.8);  // automation after the drag
  host().undo();
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.42);
  // Restoring a state forgets the steps: they belong to another sound.
  drag(FilterCutoff, {0.3});
  state = streamOf(Bytes().i32(0).str());
  controller_->setState(state);
  EXPECT_FALSE(host().canUndo());
}

TEST_F(UndoTest, ABSwitchesAreStepsAndTheSlotsSurviveTheState) {
  drag(FilterCutoff, {0.2});  // A
  EXPECT_EQ(host().shownSlot(), 0);
  host().switchSlots();  // B starts as A's sound
  EXPECT_EQ(host().shownSlot(), 1);
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.2);
  drag(FilterCutoff, {0.7});  // B
  handler_->edits.clear();
  host().switchSlots();
  EXPECT_EQ(host().shownSlot(), 0);
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.2);
  EXPECT_DOUBLE_EQ(hostValue(FilterCutoff), 0.2);
  expectBracketed();
  host().undo();  // the switch
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.7);

  // Saved with B shown, A at 0.2.
  host().redo();
  host().switchSlots();
  ASSERT_EQ(host().shownSlot(), 1);
  const std::string saved = stateBytes();

  IPtr<Controller> other = owned(new Controller());
  ASSERT_EQ(other->initialize(nullptr), kResultOk);
  auto stream = streamOf(saved);
  ASSERT_EQ(other->setState(stream), kResultOk);
  EXPECT_EQ(other->shownSlot(), 1);
  other->switchSlots();
  EXPECT_DOUBLE_EQ(other->parameterValue(FilterCutoff), 0.2);
  other->terminate();

  // A state from before A/B (only the name) shows A, with B the same sound.
  stream = streamOf(Bytes().i32(4).text("Init").str());
  ASSERT_EQ(controller_->setState(stream), kResultOk);
  EXPECT_EQ(host().shownSlot(), 0);
  set(FilterCutoff, 0.55);
  host().switchSlots();
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.55);
  // A damaged block is no error and keeps the same sound in both.
  stream = streamOf(Bytes().i32(0).i32(0x42414454).i32(9999).i32(1).str());
  EXPECT_EQ(controller_->setState(stream), kResultOk);
  EXPECT_EQ(host().shownSlot(), 0);
}

TEST_F(UndoTest, CopyAToBFromEitherSlot) {
  drag(FilterCutoff, {0.2});
  host().switchSlots();
  drag(FilterCutoff, {0.9});  // B
  host().copyAToB();          // with B shown, B becomes A at once
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.2);
  host().switchSlots();
  drag(FilterCutoff, {0.4});  // A
  host().copyAToB();          // with A shown, nothing changes until B is shown
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.4);
  host().switchSlots();
  EXPECT_DOUBLE_EQ(value(FilterCutoff), 0.4);
}

TEST_F(UndoTest, PastingASoundIsOneStepAndOtherTextChangesNothing) {
  NormalizedValues values = defaultNormalizedValues();
  values[FilterCutoff] = 0.125;
  const std::string text = writePresetText("From A Friend", values);
  const double before = value(FilterCutoff);
  EXPECT_FALSE(host().loadSoundText("see you at 8"));
  EXPECT_FALSE(host().canUndo());
  EXPECT_TRUE(handler_->edits.empty());

  ASSERT_TRUE(host().loadSoundText(text));
  EXPECT_NEAR(value(FilterCutoff), 0.125, 1e-9);
  EXPECT_EQ(host().currentPresetName(), "From A Friend");
  EXPECT_NEAR(hostValue(FilterCutoff), 0.125, 1e-9);
  // Copying gives the same text back.
  EXPECT_EQ(host().soundText(), text);
  host().undo();
  EXPECT_DOUBLE_EQ(value(FilterCutoff), before);
  EXPECT_FALSE(host().canUndo());
}

}  // namespace
}  // namespace Tindral::test
