// A text label that the user can type into once it has the frame's focus.
#pragma once

#include "ui/text_label.h"

#include <cstddef>
#include <string>

namespace Tindral::ui {

class CTextEdit : public CTextLabel {
 public:
  CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, std::string text = "");
  // A copy is not editing.
  CTextEdit(const CTextEdit& other);

  // Keeps the caret inside the text and on a character boundary.
  void setText(const std::string& text) override;

  bool isTextEditing() const { return editing_; }
  // Byte index into the text, always at the start of a UTF-8 sequence.
  size_t getCaret() const { return caret_; }
  bool getWasReturnPressed() const { return wasReturnPressed_; }
  void setWasReturnPressed(bool pressed) { wasReturnPressed_ = pressed; }

  bool wantsFocus() const override { return true; }
  // Starts editing with the caret at the end.
  void takeFocus() override;
  // Stops editing; reports through valueChanged() when the text changed since editing
  // began (and was not reported by Return already).
  void looseFocus() override;

  // Left click: takes the focus and puts the caret at the nearest character boundary.
  void onMouseDownEvent(MouseDownEvent& event) override;
  // While editing: characters, Backspace, Delete, Left, Right, Home, End, Return/Enter.
  void onKeyboardEvent(KeyboardEvent& event) override;

  void draw(CDrawContext* context) override;
  CView* newCopy() const override;

 private:
  // Left edge of the drawn text (view coordinates) and the width of its first n bytes.
  CCoord textStartX(CDrawContext& context) const;
  size_t caretNear(CCoord x) const;
  void insertText(const std::string& utf8);

  size_t caret_ = 0;
  std::string textAtBegin_;
  bool editing_ = false;
  bool wasReturnPressed_ = false;
};

}  // namespace Tindral::ui
