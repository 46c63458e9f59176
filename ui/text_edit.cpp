// In-place text entry: caret, UTF-8 aware editing keys, Return to confirm, focus handling.
#include "ui/text_edit.h"

#include "model/utf8.h"
#include "ui/frame.h"
#include "ui/key_positions.h"

#include <cairo.h>

#include <cmath>
#include <limits>

namespace Tindral::ui {

namespace {

// Turns a text label into an entry field: a click or the frame gives it the focus, and keys then
// edit the text. Caret and anchor are byte offsets kept on UTF-8 boundaries, equal when nothing is
// selected. Edits hand a changed copy of the string to the base label's setText() and place the
// caret themselves; text set from outside goes through the override, which corrects both offsets.
// takeFocus() records the text, Return reports and renews that record, and looseFocus() reports
// only a difference from it. Drawing and clicks share textStartX(), so both agree on where the
// text begins.
bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps back one byte, then over continuation bytes to the lead byte. In "aé" (61 C3 A9), 3 goes
// to 2, which is a continuation byte, and ends at 1.
size_t previousBoundary(const std::string& s, size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && isContinuationByte(s[i])) --i;
  return i;
}

// The mirror step: in "aé", 1 goes to 2, skips the continuation byte and ends at 3, the size. At
// or past the end it returns the size, so callers need a stop test of their own.
size_t nextBoundary(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && isContinuationByte(s[i])) ++i;
  return i;
}

constexpr uint8_t kSelectionAlpha = 90;

// Ctrl+A by the layout's letter, or by the key in A's place when the layout types no Latin
// letters there (a Russian layout), as desktop toolkits take it.
bool isSelectAll(const KeyboardEvent& event) {
  if (!event.modifiers.has(ModifierKey::Control) || event.modifiers.has(ModifierKey::Alt)) return false;
  if (event.character == U'a' || event.character == U'A') return true;
  // Requiring a character outside ASCII keeps Latin layouts on their own letters: on a French
  // layout the key in A's place types q, so Ctrl+Q there does not select all.
  return event.character >= 0x80 && usLayoutCharacter(event.keyCode) == U'a';
}

// A character one can type: no control characters, no surrogates, inside Unicode.
bool isTypeable(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c <= 0x10FFFF;
}

// A context for measuring text outside of drawing (a click has no context at hand).
class MeasuringContext {
 public:
  // One pixel is enough, since the surface is only measured on and not drawn to.
  MeasuringContext()
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
        cr_(cairo_create(surface_)),
        context_(cr_) {}
  ~MeasuringContext() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CDrawContext& get() { return context_; }

 private:
  // The order of these members matters: cr_ is created from surface_, and context_ from cr_.
  cairo_surface_t* surface_;
  cairo_t* cr_;
  CDrawContext context_;
};

}  // namespace

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, std::string text)
    : CTextLabel(size, std::move(text)) {
  setListener(listener);
  setTag(tag);
}

CTextEdit::CTextEdit(const CTextEdit& other) : CTextLabel(other) {}

CView* CTextEdit::newCopy() const {
  return new CTextEdit(*this);
}

void CTextEdit::setText(const std::string& text) {
  CTextLabel::setText(text);
  const std::string& t = getText();
  // Both ends are corrected separately, so a selection may shrink or vanish. With caret 1 and new
  // text "é" (C3 A9), byte 1 is a continuation byte and the caret drops to 0.
  for (size_t* end : {&caret_, &anchor_}) {
    if (*end > t.size()) *end = t.size();
    while (*end > 0 && *end < t.size() && isContinuationByte(t[*end])) --*end;
  }
}

void CTextEdit::selectAll() {
  anchor_ = 0;
  caret_ = getText().size();
  invalid();
}

void CTextEdit::eraseSelection() {
  if (!hasSelection()) return;
  const size_t from = getSelectionStart();
  std::string text = getText();
  text.erase(from, getSelectionEnd() - from);
  // Both selection ends must have been read by now, because placeCaret() overwrites them. In
  // "hello" with anchor 1 and caret 4, three bytes go, leaving "ho" and the caret at 1.
  placeCaret(from);
  CTextLabel::setText(text);
}

void CTextEdit::takeFocus() {
  editing_ = true;
  wasReturnPressed_ = false;
  textAtBegin_ = getText();
  placeCaret(getText().size());
  invalid();
}

void CTextEdit::looseFocus() {
  if (!editing_) return;
  // Cleared before the listener is called, so a nested call returns at the top and does not report
  // twice.
  editing_ = false;
  invalid();
  if (getText() != textAtBegin_) {
    textAtBegin_ = getText();
    valueChanged();
  }
}

// Also sets the label's font on the context, which callers rely on for the widths they measure
// next. Centred text 40 wide in a rectangle from 10 to 110 starts at 40; text wider than the
// rectangle starts left of it.
CCoord CTextEdit::textStartX(CDrawContext& context) const {
  const CRect r = getTextRect();
  context.setFont(getFont());
  const CCoord width = context.getStringWidth(getText());
  switch (getHoriAlign()) {
    case kLeftText:
      return r.left;
    case kRightText:
      return r.right - width;
    case kCenterText:
      break;
  }
  return r.left + (r.getWidth() - width) / 2;
}

size_t CTextEdit::caretNear(CCoord x) const {
  MeasuringContext measuring;
  CDrawContext& context = measuring.get();
  const CCoord start = textStartX(context);
  const std::string& text = getText();
  size_t best = 0;
  CCoord bestDistance = std::numeric_limits<CCoord>::max();
  // Tries each boundary, the end included, by the width of the text before it. With the text
  // starting at 20 and boundaries at 0, 8 and 16, a click at 33 is 13, 5 and 3 away, so the last
  // wins. On a tie the earlier one stays.
  for (size_t i = 0;; i = nextBoundary(text, i)) {
    const CCoord distance = std::abs(start + context.getStringWidth(text.substr(0, i)) - x);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
    if (i >= text.size()) break;
  }
  return best;
}

void CTextEdit::insertText(const std::string& utf8) {
  // Has to come first: it moves the caret to the start of the removed bytes, where the new text
  // goes.
  eraseSelection();
  std::string text = getText();
  text.insert(caret_, utf8);
  const size_t caret = caret_ + utf8.size();
  CTextLabel::setText(text);
  placeCaret(caret);
}

void CTextEdit::onMouseDownEvent(MouseDownEvent& event) {
  if (!event.buttonState.isLeft()) return;
  event.consumed = true;
  CFrame* frame = getFrame();
  if (frame && frame->getFocusView() != this) frame->setFocusView(this);
  if (!editing_) return;
  // Placed after the focus change, because takeFocus() puts the caret at the end and would
  // override the click.
  placeCaret(caretNear(event.mousePosition.x));
  invalid();
}

void CTextEdit::onKeyboardEvent(KeyboardEvent& event) {
  if (!editing_ || event.type != KeyboardEvent::Type::KeyDown) return;
  // A reference to the label's own string, so the cases below edit a copy and setText() can still
  // see a difference and repaint.
  const std::string& text = getText();
  if (isSelectAll(event)) {
    selectAll();
    event.consumed = true;
    return;
  }
  switch (event.virt) {
    case VirtualKey::Back:
      if (hasSelection()) {
        eraseSelection();
      } else if (caret_ > 0) {
        const size_t from = previousBoundary(text, caret_);
        std::string changed = text;
        changed.erase(from, caret_ - from);
        placeCaret(from);
        CTextLabel::setText(changed);
      }
      break;
    case VirtualKey::Delete:
      if (hasSelection()) {
        eraseSelection();
      } else if (caret_ < text.size()) {
        std::string changed = text;
        changed.erase(caret_, nextBoundary(text, caret_) - caret_);
        CTextLabel::setText(changed);
      }
      break;
    // With a selection, Left and Right go to its ends, as text fields do.
    case VirtualKey::Left:
      placeCaret(hasSelection() ? getSelectionStart() : previousBoundary(text, caret_));
      break;
    case VirtualKey::Right:
      placeCaret(hasSelection() ? getSelectionEnd() : nextBoundary(text, caret_));
      break;
    case VirtualKey::Home:
      placeCaret(0);
      break;
    case VirtualKey::End:
      placeCaret(text.size());
      break;
    case VirtualKey::Return:
    case VirtualKey::Enter: {
      event.consumed = true;
      wasReturnPressed_ = true;
      // Reported here; leaving the focus below must not report the same text again.
      textAtBegin_ = text;
      SharedPointer<CTextEdit> self(this);  // the listener may remove this entry
      valueChanged();
      // If the listener removed this entry, getFrame() is null and the focus is left alone.
      if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
      return;
    }
    default: {
      char32_t c = event.character;
      if (c == 0 && event.virt == VirtualKey::Space) c = U' ';
      // Keys without a character arrive here as 0, fail isTypeable() and leave the event
      // unconsumed, as do Ctrl and Alt combinations.
      if (!isTypeable(c) || event.modifiers.has(ModifierKey::Control) ||
          event.modifiers.has(ModifierKey::Alt))
        return;
      insertText(utf8::encode(c));
      break;
    }
  }
  event.consumed = true;
  invalid();
}

void CTextEdit::draw(CDrawContext* context) {
  drawBack(context);
  if (editing_ && hasSelection()) {
    // The selection's band behind the text, in the text's colour, faint.
    const CCoord start = textStartX(*context);
    const CRect r = getTextRect();
    // A 12-unit font gives 8, so the band is 16 high around the middle, cut to the text rectangle.
    const CCoord half = getFont()->getSize() / 2 + 2;
    const CCoord cy = r.top + r.getHeight() / 2;
    const CCoord left = start + context->getStringWidth(getText().substr(0, getSelectionStart()));
    const CCoord right = start + context->getStringWidth(getText().substr(0, getSelectionEnd()));
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    context->setFillColor(getFontColor().withAlpha(kSelectionAlpha));
    context->drawRect(CRect(left, std::max(r.top, cy - half), right, std::min(r.bottom, cy + half)),
                      kDrawFilled);
  }
  drawText(context);
  if (editing_) {
    const CCoord x = textStartX(*context) + context->getStringWidth(getText().substr(0, caret_));
    const CRect r = getTextRect();
    const CCoord half = getFont()->getSize() / 2 + 1;
    const CCoord cy = r.top + r.getHeight() / 2;
    // No anti-aliasing and a rounded x keep the one-unit caret line sharp.
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFrameColor(getFontColor());
    context->drawLine(CPoint(std::round(x), std::max(r.top, cy - half)),
                      CPoint(std::round(x), std::min(r.bottom, cy + half)));
  }
  setDirty(false);
}

}  // namespace Tindral::ui
