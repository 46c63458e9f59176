// The GLOBAL page's playing settings over a real controller: the MPE switch and the
// per-note bend range reach the controller's setting, and the TUNING list offers the
// standard tuning first and then the tunings folder's scales; a refused file says why and
// changes nothing.
#include <gtest/gtest.h>

#include "editor/controls/choice_button.h"
#include "editor/controls/led_toggle.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "tests/editor/zel_editor_fixture.h"

namespace Tindral::test {
namespace {

using PlayingSettingsTest = EditorTest;

TEST_F(PlayingSettingsTest, TheSwitchAndTheBendRangeSetTheInstancesMpe) {
  editor_->selectTab(3);
  PlayingSettings& settings = editor_->getPlayingSettings();
  ASSERT_NE(settings.getMpeToggle(), nullptr);
  EXPECT_FALSE(settings.getMpeToggle()->isOn());
  click(*settings.getMpeToggle());
  EXPECT_TRUE(controller_->mpeSetting().on);
  EXPECT_EQ(handler_->edits.size(), 0u);  // no parameter edit: a setting of the instance

  EXPECT_EQ(settings.getBendRangeButton()->getText(), "BEND 48 st");
  click(*settings.getBendRangeButton());
  PopupList* popup = findPopupList(*settings.getBendRangeButton());
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->getItems().size(), 4u);
  EXPECT_TRUE(popup->getItems()[2].current);
  window_->mouseDown(popup->getItems()[1].rect.getCenter() + popup->getFrameRect().getTopLeft(),
                     ui::MouseButton::Left, {});
  EXPECT_EQ(controller_->mpeSetting(), (MpeSetting{true, 24.0}));

  // A setting restored elsewhere shows at the next refresh.
  controller_->setMpeSetting({false, 24.0});
  settings.refresh();
  EXPECT_FALSE(settings.getMpeToggle()->isOn());

  // What the processor reports it plays (a zone message, an RPN 0) shows too.
  handler_->edits.clear();
  controller_->setParamNormalized(MpeOutputId::On, 1.0);
  controller_->setParamNormalized(MpeOutputId::PerNoteBendRange, rangeToNormalized(12.0));
  settings.refresh();
  EXPECT_TRUE(settings.getMpeToggle()->isOn());
  EXPECT_EQ(settings.getBendRangeButton()->getText(), "BEND 12 st");
  EXPECT_EQ(controller_->mpeSetting(), (MpeSetting{true, 12.0}));
  EXPECT_EQ(handler_->edits.size(), 0u);
}

TEST_F(PlayingSettingsTest, TheTuningListOffersTheFolderAndRefusesABadFile) {
  const fs::path tunings = home_ / "Documents" / "Tindral Tunings";
  writeFile(tunings / "Pelog.scl", "Pelog\n2\n120.0\n2/1\n");
  writeFile(tunings / "Broken.scl", "Broken\n1\n-100.0\n");
  writeFile(tunings / "notes.txt", "not a scale");
  editor_->selectTab(3);
  PlayingSettings& settings = editor_->getPlayingSettings();
  EXPECT_EQ(settings.getTuningButton()->getText(), "TUNING  12-TET (standard)");

  click(*settings.getTuningButton());
  PopupList* popup = findPopupList(*settings.getTuningButton());
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->getItems().size(), 3u);
  EXPECT_EQ(popup->getItems()[0].text, "12-TET (standard)");
  EXPECT_TRUE(popup->getItems()[0].current);
  EXPECT_EQ(popup->getItems()[1].text, "Broken");
  EXPECT_EQ(popup->getItems()[2].text, "Pelog");

  const auto pick = [&](size_t i) {
    popup->close();
    click(*settings.getTuningButton());
    window_->mouseDown(popup->getItems()[i].rect.getCenter() + popup->getFrameRect().getTopLeft(),
                       ui::MouseButton::Left, {});
  };
  pick(2);
  EXPECT_EQ(controller_->tuning().name, "Pelog");
  EXPECT_EQ(settings.getTuningButton()->getText(), "TUNING  Pelog");
  EXPECT_EQ(settings.getMessageLabel()->getText(), "");
  pick(1);
  EXPECT_EQ(controller_->tuning().name, "Pelog");
  EXPECT_EQ(settings.getMessageLabel()->getText(),
            "Broken: scale: line 3: the last pitch is the period and must lie above 1/1");
  pick(0);
  EXPECT_TRUE(controller_->tuning().isStandard());
}

}  // namespace
}  // namespace Tindral::test
