// The typed value of a control: a small text entry laid over the control's value text,
// filled with the shown text and selected. Return hands the text to an apply function; text
// it cannot read keeps the entry open under a short hint. Escape, a click elsewhere, the
// window losing the keyboard or being hidden cancel it. The entry has the keyboard only
// while it is open (the frame's focus view). UI thread only.
#pragma once

#include <functional>
#include <string>

#include "ui/control.h"
#include "ui/events.h"

namespace Tindral {

namespace ui {
class CFrame;
class CTextEdit;
class CTextLabel;
}  // namespace ui

class ValueEntry : private ui::IControlListener {
 public:
  // Reads the typed text and applies it; false when the text does not parse (nothing
  // changed then).
  using Apply = std::function<bool(const std::string& text)>;

  ValueEntry() = default;
  ValueEntry(const ValueEntry&) = delete;
  ValueEntry& operator=(const ValueEntry&) = delete;

  // Adds the hidden entry and its hint line to the frame, above what is there.
  void build(ui::CFrame& frame);
  // Forgets the views (the frame is going away).
  void clear();

  // Opens over rect (frame coordinates) with text, selected; hint is shown when the text
  // does not parse. Opening again moves the entry and replaces what it applies.
  void open(const ui::CRect& rect, const std::string& text, Apply apply, std::string hint);
  // Closes without applying.
  void cancel();
  bool isOpen() const { return open_; }
  // Escape cancels, Return or Enter applies; sets consumed when it used the key.
  void onKeyboardEvent(ui::KeyboardEvent& event);

  ui::CTextEdit* getField() const { return field_; }
  ui::CTextLabel* getHint() const { return hint_; }

 private:
  friend class ValueEntryField;
  void valueChanged(ui::CControl* control) override;  // Return in the field
  void confirm();
  void focusLost();

  ui::CTextEdit* field_ = nullptr;
  ui::CTextLabel* hint_ = nullptr;
  Apply apply_;
  std::string hintText_;
  bool open_ = false;
  bool confirming_ = false;
};

}  // namespace Tindral
