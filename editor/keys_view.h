// The play panel's on-screen keyboard: three octaves and the top C. A click plays the key
// under the pointer, harder towards the key's bottom edge; dragging slides from key to key.
// Lit keys are the notes the program reports down, whoever started them. It plays through
// the standalone program's hooks; without them it only draws.
#pragma once

#include <cstdint>

#include "ui/view.h"

namespace Tindral {

class StandaloneHooks;

class KeysView : public ui::CView {
 public:
  static constexpr int32_t kKeyCount = 37;  // 22 white, 15 black
  static constexpr int32_t kWhiteKeyCount = 22;

  // hooks: the program's (not owned, outlives the view), or null.
  KeysView(const ui::CRect& size, StandaloneHooks* hooks, int32_t baseNote = 48)
      : CView(size), hooks_(hooks), baseNote_(baseNote) {}

  int32_t getBaseNote() const { return baseNote_; }
  void setBaseNote(int32_t note);
  // The note the mouse holds, -1 for none.
  int32_t getPressedNote() const { return pressed_; }

  struct Hit {
    int32_t note = -1;  // -1: no key there
    float velocity = 0;
  };
  // Black keys first, then white ones; the velocity runs from 0.35 at the key's top to
  // 1.0 at its bottom edge. The point is in the view's own (parent's) coordinates.
  Hit noteAt(const ui::CPoint& point) const;
  // The rectangle of a key, note from the base note to base + 36.
  ui::CRect keyRect(int32_t note) const;
  static bool isBlack(int32_t note);

  void draw(ui::CDrawContext* context) override;
  void onMouseDownEvent(ui::MouseDownEvent& event) override;
  void onMouseMoveEvent(ui::MouseMoveEvent& event) override;
  void onMouseUpEvent(ui::MouseUpEvent& event) override;
  void onMouseCancelEvent(ui::MouseCancelEvent& event) override;
  // A copy holds no note.
  ui::CView* newCopy() const override;

 private:
  void release();

  StandaloneHooks* hooks_;
  int32_t baseNote_;
  int32_t pressed_ = -1;
};

}  // namespace Tindral
