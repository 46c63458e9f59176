// Geometry, drawing and mouse playing of the on-screen keyboard.
#include "editor/keys_view.h"

#include "editor/draw_helpers.h"
#include "editor/standalone_hooks.h"
#include "model/note_name.h"
#include "ui/gradient.h"

namespace Tindral {

namespace {

constexpr double kBlackHalfWidth = 0.32;  // of a white key's width, each side of the boundary
constexpr double kBlackHeight = 0.6;      // of the view's height
// Velocity at a key's top edge; the remaining 0.65 is spread over the key's height.
constexpr float kSoftest = 0.35f;

// The two ends of a key's vertical gradient, one pair for each mix of black or white and held or
// idle.
struct KeyColours {
  ui::CColor top;
  ui::CColor bottom;
};
constexpr KeyColours kWhiteIdle{{214, 232, 234, 255}, {150, 176, 182, 255}};
constexpr KeyColours kWhiteHeld{{96, 244, 232, 255}, {40, 160, 150, 255}};
constexpr KeyColours kBlackIdle{{28, 40, 48, 255}, {8, 14, 18, 255}};
constexpr KeyColours kBlackHeld{{234, 92, 214, 255}, {150, 40, 140, 255}};
constexpr ui::CColor kKeyOutline{0, 0, 0, 120};
constexpr ui::CColor kLabelHeld{4, 30, 30, 255};
constexpr ui::CColor kLabelIdle{40, 70, 76, 255};

// Left and top edges count as inside, right and bottom edges do not, so a point on the boundary of
// two white keys belongs to the right one alone.
bool contains(const ui::CRect& r, const ui::CPoint& p) {
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

}  // namespace

bool KeysView::isBlack(int32_t note) {
  // In C++ the remainder of a negative number is negative or zero, so 12 is added and the
  // remainder taken again: -1 gives 11.
  const int32_t pitchClass = ((note % 12) + 12) % 12;
  return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// A note held by the mouse stays in pressed_ under its old number, so its release still matches
// the note that was started.
void KeysView::setBaseNote(int32_t note) {
  if (note == baseNote_) return;
  baseNote_ = note;
  invalid();
}

// The white keys fill the width exactly when the base note is itself white, as 37 notes from there
// hold 22 white ones. With a width of 616 and base 48, a white key is 28 wide; note 49 has one
// white key before it, so it straddles x = left + 28, reaching 8.96 to each side.
ui::CRect KeysView::keyRect(int32_t note) const {
  const ui::CRect& r = getViewSize();
  const double u = r.getWidth() / kWhiteKeyCount;
  int32_t whitesBefore = 0;
  for (int32_t n = baseNote_; n < note; ++n)
    if (!isBlack(n)) ++whitesBefore;
  const double boundary = r.left + whitesBefore * u;
  if (isBlack(note)) {
    return ui::CRect(boundary - kBlackHalfWidth * u, r.top, boundary + kBlackHalfWidth * u,
                     r.top + kBlackHeight * r.getHeight());
  }
  return ui::CRect(boundary, r.top, boundary + u, r.bottom);
}

KeysView::Hit KeysView::noteAt(const ui::CPoint& point) const {
  // Black keys lie over the white ones, so they must be tried first; otherwise the white key
  // beneath would take the hit.
  for (const bool black : {true, false}) {
    for (int32_t note = baseNote_; note < baseNote_ + kKeyCount; ++note) {
      if (isBlack(note) != black) continue;
      const ui::CRect key = keyRect(note);
      if (!contains(key, point)) continue;
      // Depth is measured against this key's own height, so a black key nears full velocity at 0.6
      // of the view. Halfway down either kind gives 0.35 + 0.65 * 0.5 = 0.675.
      const double depth = (point.y - getViewSize().top) / (key.bottom - getViewSize().top);
      return {note, kSoftest + (1.0f - kSoftest) * static_cast<float>(depth)};
    }
  }
  return {};
}

void KeysView::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  StandaloneHooks* hooks = hooks_;
  auto labelFont = makeFont(9, ui::kBoldFace);
  // White keys first, the reverse of noteAt, so that the black ones are painted on top.
  for (const bool black : {false, true}) {
    for (int32_t note = baseNote_; note < baseNote_ + kKeyCount; ++note) {
      if (isBlack(note) != black) continue;
      // Lit from the program's state rather than pressed_, so notes started elsewhere show too.
      const bool held = hooks && hooks->isNoteDown(note);
      ui::CRect key = keyRect(note);
      // Narrows only the drawn shape, leaving a gap between neighbours; noteAt still uses the full
      // key.
      if (!black) {
        key.left += 1;
        key.right -= 1;
      }
      const KeyColours& colours = black ? (held ? kBlackHeld : kBlackIdle) : (held ? kWhiteHeld : kWhiteIdle);
      auto path = context->createGraphicsPath();
      path->addRoundRect(key, 3);
      auto gradient = ui::CGradient::create(0, 1, colours.top, colours.bottom);
      context->fillLinearGradient(path, *gradient, ui::CPoint(key.left, key.top),
                                  ui::CPoint(key.left, key.bottom));
      context->setFrameColor(kKeyOutline);
      context->setLineWidth(1);
      context->drawGraphicsPath(path, ui::CDrawContext::kPathStroked);
      // Only the Cs carry a name.
      if (!black && ((note % 12) + 12) % 12 == 0) {
        context->setFont(labelFont);
        context->setFontColor(held ? kLabelHeld : kLabelIdle);
        context->drawString(noteName(note), ui::CRect(key.left, key.bottom - 16, key.right, key.bottom - 2),
                            ui::kCenterText);
      }
    }
  }
  setDirty(false);
}

void KeysView::onMouseDownEvent(ui::MouseDownEvent& event) {
  StandaloneHooks* hooks = hooks_;
  if (!hooks || !event.buttonState.isLeft()) return;
  const Hit hit = noteAt(event.mousePosition);
  if (hit.note >= 0) {
    // A second press while one is held (another button's press arriving as left) first
    // lets the old note go, so no note is left without its release.
    if (pressed_ >= 0 && pressed_ != hit.note) hooks->noteOff(pressed_);
    hooks->noteOn(hit.note, hit.velocity);
    pressed_ = hit.note;
    invalid();
  }
  event.consumed = true;
}

void KeysView::onMouseMoveEvent(ui::MouseMoveEvent& event) {
  StandaloneHooks* hooks = hooks_;
  // Once a drag has left the keys, pressed_ is -1 and further moves do nothing until the next
  // press.
  if (!hooks || !event.buttonState.isLeft() || pressed_ < 0) return;
  const Hit hit = noteAt(event.mousePosition);
  // Moving within one key neither restarts the note nor changes its velocity.
  if (hit.note != pressed_) {
    hooks->noteOff(pressed_);
    pressed_ = -1;
    if (hit.note >= 0) {
      hooks->noteOn(hit.note, hit.velocity);
      pressed_ = hit.note;
    }
    invalid();
  }
  event.consumed = true;
}

// Clearing pressed_ makes a second call send no further noteOff.
void KeysView::release() {
  StandaloneHooks* hooks = hooks_;
  if (hooks && pressed_ >= 0) hooks->noteOff(pressed_);
  pressed_ = -1;
  invalid();
}

void KeysView::onMouseUpEvent(ui::MouseUpEvent& event) {
  if (!hooks_) return;
  release();
  event.consumed = true;
}

// A cancelled press may bring no mouse-up, so the note has to end here.
void KeysView::onMouseCancelEvent(ui::MouseCancelEvent& event) {
  if (!hooks_) return;
  release();
  event.consumed = true;
}

ui::CView* KeysView::newCopy() const {
  auto* copy = new KeysView(*this);
  // Otherwise the copy could send noteOff for a note that the original still holds.
  copy->pressed_ = -1;
  return copy;
}

}  // namespace Tindral
