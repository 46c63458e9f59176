// A text label that the user can type into once it has the frame's focus, with a caret
// and a selection (Ctrl+A selects the whole text; typing replaces what is selected).
#pragma once

#include "ui/text_label.h"

#include <algorithm>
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
  // The selected bytes [start, end); empty (start == end == caret) when nothing is.
  size_t getSelectionStart() const { return std::min(anchor_, caret_); }
  size_t getSelectionEnd() const { return std::max(anchor_, caret_); }
  bool hasSelection() const { return anchor_ != caret_; }
  void selectAll();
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
  // While editing: characters, Backspace, Delete, Left, Right, Home, End, Return/Enter,
  // Ctrl+A.
  void onKeyboardEvent(KeyboardEvent& event) override;

  void draw(CDrawContext* context) override;
  CView* newCopy() const override;

 private:
  // Left edge of the drawn text (view coordinates) and the width of its first n bytes.
  CCoord textStartX(CDrawContext& context) const;
  size_t caretNear(CCoord x) const;
  void insertText(const std::string& utf8);
  // Removes the selected bytes and leaves the caret where they were.
  void eraseSelection();
  // Moves the caret and drops the selection.
  void placeCaret(size_t caret) { caret_ = anchor_ = caret; }

  size_t caret_ = 0;
  size_t anchor_ = 0;  // the other end of the selection
  std::string textAtBegin_;
  bool editing_ = false;
  bool wasReturnPressed_ = false;
};

}  // namespace Tindral::ui
