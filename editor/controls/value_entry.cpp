// The typed value entry: opening over a value text, Return, Escape, and losing the keyboard.
#include "editor/controls/value_entry.h"

#include <algorithm>

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "ui/frame.h"
#include "ui/text_edit.h"

namespace Tindral {

// The text field: cancels its entry when it loses the keyboard without Return.
class ValueEntryField : public ui::CTextEdit {
 public:
  // The owner is also the field's listener, so Return reaches ValueEntry::valueChanged, while a
  // lost focus goes through owner_ instead.
  ValueEntryField(ValueEntry& owner, const ui::CRect& size) : CTextEdit(size, &owner, -1), owner_(&owner) {}
  void looseFocus() override {
    // The base class finishes first, since the owner's cancel hides this field and may change the
    // focus again.
    CTextEdit::looseFocus();
    if (owner_) owner_->focusLost();
  }
  ui::CView* newCopy() const override { return new ui::CTextEdit(*this); }

 private:
  // Not owned; the entry must outlive the field's last focus change.
  ValueEntry* owner_;
};

namespace {

constexpr ui::CColor kEntryBack{10, 34, 40, 255};
constexpr ui::CColor kHintBack{40, 10, 36, 235};
constexpr ui::CCoord kMinWidth = 64;
constexpr ui::CCoord kHeight = 18;
constexpr ui::CCoord kHintHeight = 16;

}  // namespace

// Creates both views hidden and adds them to the frame, the hint after the field. The pointers
// kept here are for later use by open, confirm and cancel; clear must drop them before the views
// go away.
void ValueEntry::build(ui::CFrame& frame) {
  field_ = new ValueEntryField(*this, ui::CRect(0, 0, kMinWidth, kHeight));
  field_->setFont(makeFont(11, ui::kBoldFace));
  field_->setFontColor(palette::kText);
  field_->setBackColor(kEntryBack);
  field_->setFrameColor(palette::kCyan);
  field_->setStyle(ui::CTextLabel::kRoundRectStyle);
  field_->setRoundRectRadius(3);
  field_->setHoriAlign(ui::kCenterText);
  field_->setVisible(false);
  frame.addView(field_);

  hint_ = new ui::CTextLabel(ui::CRect(0, 0, kMinWidth, kHintHeight));
  hint_->setFont(makeFont(10, ui::kNormalFace));
  hint_->setFontColor(palette::kText);
  hint_->setBackColor(kHintBack);
  hint_->setFrameColor(palette::kMagenta);
  hint_->setStyle(ui::CTextLabel::kRoundRectStyle);
  hint_->setRoundRectRadius(3);
  hint_->setHoriAlign(ui::kCenterText);
  // The hint only informs, so it takes no clicks from the views it covers.
  hint_->setMouseEnabled(false);
  hint_->setVisible(false);
  frame.addView(hint_);
  open_ = false;
}

// Touches neither view, so it can be called while the frame is being torn down. Afterwards open
// does nothing until build has run again.
void ValueEntry::clear() {
  field_ = nullptr;
  hint_ = nullptr;
  apply_ = nullptr;
  open_ = false;
}

// Does nothing before build or while the field is in no frame. The old apply function is replaced
// without being called.
void ValueEntry::open(const ui::CRect& rect, const std::string& text, Apply apply, std::string hint) {
  if (!field_) return;
  ui::CFrame* frame = field_->getFrame();
  if (!frame) return;
  apply_ = std::move(apply);
  hintText_ = std::move(hint);
  // At least wide enough to type "2.50 kHz", centred on the value text, inside the frame.
  const ui::CRect bounds = frame->getViewSize();
  // A value text 40 wide centred at x = 100 gives a field 64 wide from 68 to 132. Centred at x =
  // 20 it would start at -12, so the clamp moves it to 2 in a frame that starts at 0.
  const ui::CCoord width = std::max(rect.getWidth(), kMinWidth);
  ui::CCoord left = rect.getCenter().x - width / 2;
  left = std::clamp(left, bounds.left + 2, bounds.right - width - 2);
  const ui::CCoord top =
      std::clamp(rect.getCenter().y - kHeight / 2, bounds.top + 2, bounds.bottom - kHeight - 2);
  field_->setViewSize(ui::CRect(left, top, left + width, top + kHeight));
  // A hint left from an earlier failed text must not show beside the new one.
  hint_->setVisible(false);
  field_->setText(text);
  field_->setVisible(true);
  open_ = true;
  frame->setFocusView(field_);
  field_->selectAll();
  field_->invalid();
}

void ValueEntry::cancel() {
  if (!open_) return;
  // Cleared before the focus is released: that release can come back through looseFocus and
  // focusLost, and the nested cancel then returns at once.
  open_ = false;
  apply_ = nullptr;
  if (hint_) {
    hint_->setVisible(false);
    hint_->invalid();
  }
  if (!field_) return;
  ui::CFrame* frame = field_->getFrame();
  // Gives up the focus only if the field still has it, so a view the user has just clicked keeps
  // it.
  if (frame && frame->getFocusView() == field_) frame->setFocusView(nullptr);
  field_->setVisible(false);
  // Redraws the area the field covered.
  if (frame) frame->invalidFrameRect(field_->getViewSize());
}

void ValueEntry::onKeyboardEvent(ui::KeyboardEvent& event) {
  // With the entry closed, keys pass through unconsumed and stay available to others.
  if (!open_ || event.type != ui::KeyboardEvent::Type::KeyDown) return;
  if (event.virt == ui::VirtualKey::Escape) {
    cancel();
    event.consumed = true;
  } else if (event.virt == ui::VirtualKey::Return || event.virt == ui::VirtualKey::Enter) {
    confirm();
    event.consumed = true;
  }
}

void ValueEntry::valueChanged(ui::CControl* control) {
  // The field reports Return here (and a changed text when it loses the keyboard, which
  // cancels instead).
  if (control == field_ && field_->getWasReturnPressed()) {
    // The flag is reset so that a later change report, such as one on losing the keyboard, is not
    // taken for another Return.
    field_->setWasReturnPressed(false);
    confirm();
  }
}

void ValueEntry::confirm() {
  if (!open_ || !field_ || confirming_) return;
  // While apply runs, focusLost is ignored and a second confirm returns early, so a focus change
  // made by apply does not cancel the entry midway.
  confirming_ = true;
  // A copy, because apply may cancel this entry, which empties apply_ while the function is still
  // running.
  const Apply apply = apply_;
  // Without an apply function the text counts as unreadable and the hint appears.
  const bool ok = apply && apply(field_->getText());
  confirming_ = false;
  if (!open_) return;  // the apply closed it
  if (ok) {
    cancel();
    return;
  }
  // Not a value: nothing changed; say so under the entry and let the user retype.
  const ui::CRect r = field_->getViewSize();
  // Width is estimated from the character count: 20 characters give 20 * 5.6 + 12 = 124, and the
  // hint is at least as wide as the field.
  const ui::CCoord width = std::max(r.getWidth(), ui::CCoord(hintText_.size() * 5.6 + 12));
  ui::CFrame* frame = field_->getFrame();
  const ui::CRect bounds = frame ? frame->getViewSize() : r;
  ui::CCoord left = std::clamp(r.getCenter().x - width / 2, bounds.left + 2, bounds.right - width - 2);
  ui::CCoord top = r.bottom + 2;
  // With the frame's bottom at 400 and the field from 380 to 398, the hint would end at 416, so it
  // goes above instead, from 362 to 378.
  if (top + kHintHeight > bounds.bottom) top = r.top - kHintHeight - 2;
  hint_->setViewSize(ui::CRect(left, top, left + width, top + kHintHeight));
  hint_->setText(hintText_);
  hint_->setVisible(true);
  hint_->invalid();
  // Apply may have moved the focus while its loss was being ignored; retyping needs it back.
  if (frame && frame->getFocusView() != field_) frame->setFocusView(field_);
  field_->selectAll();
  field_->invalid();
}

void ValueEntry::focusLost() {
  if (!confirming_) cancel();
}

}  // namespace Tindral
