// The playing settings' controls and their lists.
#include "editor/playing_settings.h"

#include <cmath>
#include <vector>

#include "editor/control_tags.h"
#include "editor/controls/choice_button.h"
#include "editor/controls/led_toggle.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "ui/text_label.h"

namespace Tindral {

namespace {
constexpr ui::CCoord kTuningColumnWidth = 220;

// Rounds to the nearest whole number, so 47.6 reads "48 st". The bend button's caption and its
// list both format through here, so they agree.
std::string rangeText(double semitones) {
  return std::to_string(static_cast<int>(std::lround(semitones))) + " st";
}

// The rectangle of a button in the frame's coordinates, where the popup list lives.
ui::CRect frameRectOf(MenuButton* button) {
  ui::CRect anchor = button->getViewSize();
  ui::CPoint origin = anchor.getTopLeft();
  button->localToFrame(origin);
  anchor.moveTo(origin);
  return anchor;
}
}  // namespace

// The two buttons fetch their captions from the host through text sources, so invalid() is enough
// to show a new value. Those sources and the click handlers capture this object, which must
// therefore outlive the buttons.
void PlayingSettings::build(ui::CCoord x, ui::CCoord y, const std::function<void(ui::CView*)>& add) {
  mpe_ = new LedToggle(ui::CRect(x, y + 2, x + 52, y + 20), this, kMpeTag, "MPE");
  mpe_->setValue(host_.mpeOn() ? 1.0f : 0.0f);
  // Records what the buttons are about to show, so the first refresh() redraws them only if the
  // host has changed since.
  shownRange_ = host_.perNoteBendRange();
  shownTuning_ = host_.currentTuningName();
  add(mpe_);

  bendRange_ = new MenuButton(ui::CRect(x + 70, y, x + 170, y + 22), this, kBendRangeTag);
  bendRange_->setTextSource([this] { return "BEND " + rangeText(host_.perNoteBendRange()); });
  bendRange_->setClickHandler([this](MenuButton* b) { openBendRanges(b); });
  add(bendRange_);

  tuning_ = new MenuButton(ui::CRect(x + 190, y, x + 450, y + 22), this, kTuningTag);
  tuning_->setTextSource([this] { return "TUNING  " + host_.currentTuningName(); });
  tuning_->setClickHandler([this](MenuButton* b) { openTunings(b); });
  add(tuning_);

  message_ = new ui::CTextLabel(ui::CRect(x, y + 28, x + 450, y + 42));
  message_->setFont(makeFont(10, ui::kNormalFace));
  message_->setFontColor(palette::kTextDim);
  message_->setBackColor({255, 255, 255, 0});
  message_->setFrameColor({255, 255, 255, 0});
  message_->setStyle(ui::CTextLabel::kNoFrame);
  message_->setHoriAlign(ui::kLeftText);
  message_->setMouseEnabled(false);
  add(message_);
}

void PlayingSettings::refresh() {
  // mpe_ stands for the whole set: build() creates the controls together and clear() nulls them
  // together, so the later pointers need no test of their own.
  if (!mpe_) return;
  const float on = host_.mpeOn() ? 1.0f : 0.0f;
  if (mpe_->getValue() != on) {
    mpe_->setValue(on);
    mpe_->invalid();
  }
  const double range = host_.perNoteBendRange();
  if (range != shownRange_) {
    shownRange_ = range;
    bendRange_->invalid();
  }
  std::string tuning = host_.currentTuningName();
  if (tuning != shownTuning_) {
    // The string is moved only after the comparison; the button itself asks the host again when it
    // draws.
    shownTuning_ = std::move(tuning);
    tuning_->invalid();
  }
}

void PlayingSettings::valueChanged(ui::CControl* control) {
  // The menu buttons report here as well, but they act through their click handlers, so only the
  // switch is handled.
  if (control != nullptr && control == mpe_) host_.setMpeOn(mpe_->isOn());
}

void PlayingSettings::openBendRanges(MenuButton* button) {
  PopupList* popup = findPopupList(*button);
  if (!popup) return;
  std::vector<PopupItem> items;
  // Each item's value is its index into kBendRanges, which the pick handler uses to find the range
  // again. A host range that is not in the table, such as 7, leaves every item unmarked.
  for (size_t i = 0; i < std::size(kBendRanges); ++i) {
    const bool current = kBendRanges[i] == host_.perNoteBendRange();
    items.push_back({rangeText(kBendRanges[i]), static_cast<int32_t>(i), false, current, {}});
  }
  const ui::CRect anchor = frameRectOf(button);
  popup->showPopup(anchor, items, anchor.getWidth(), [this, button](int32_t i) {
    host_.setPerNoteBendRange(kBendRanges[static_cast<size_t>(i)]);
    button->invalid();
  });
}

void PlayingSettings::openTunings(MenuButton* button) {
  PopupList* popup = findPopupList(*button);
  if (!popup) return;
  // The item values index this copy of the names, and a pick passes that index, not the name, to
  // the host.
  const std::vector<std::string> names = host_.tuningNames();
  const std::string current = host_.currentTuningName();
  std::vector<PopupItem> items;
  for (size_t i = 0; i < names.size(); ++i)
    items.push_back({names[i], static_cast<int32_t>(i), false, names[i] == current, {}});
  popup->showPopup(frameRectOf(button), items, kTuningColumnWidth, [this, button](int32_t i) {
    std::string message;
    const bool chosen = host_.chooseTuning(i, message);
    // A successful choice empties the label, which also removes the message of an earlier failed
    // one.
    message_->setText(chosen ? std::string() : message);
    message_->invalid();
    button->invalid();
  });
}

}  // namespace Tindral
