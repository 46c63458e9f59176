// A one-line text entry that reports every change of its text as it is typed (the plain
// entry reports only when editing ends), for filtering while the user types.
#pragma once

#include <functional>
#include <string>

#include "ui/text_edit.h"

namespace Tindral {

class SearchField : public ui::CTextEdit {
 public:
  using ChangeHandler = std::function<void(const std::string& text)>;

  SearchField(const ui::CRect& size, ChangeHandler onChange)
      : CTextEdit(size, nullptr, -1), onChange_(std::move(onChange)) {}

  // Keys as the entry takes them; a changed text goes to the handler at once.
  void onKeyboardEvent(ui::KeyboardEvent& event) override {
    const std::string before = getText();
    CTextEdit::onKeyboardEvent(event);
    if (onChange_ && getText() != before) onChange_(getText());
  }

  ui::CView* newCopy() const override { return new SearchField(*this); }

 private:
  ChangeHandler onChange_;
};

}  // namespace Tindral
