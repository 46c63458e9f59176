// Drawing and clicking of the LED toggle.
#include "editor/controls/led_toggle.h"

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "ui/events.h"

namespace Tindral {

namespace {
constexpr ui::CColor kLedOff{40, 60, 66, 255};
}

void LedToggle::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  const ui::CCoord cy = r.top + r.getHeight() / 2;
  // An 8 by 8 circle centred on the view's height: in a view 20 high with its top at 0 it spans y
  // 6 to 14. The title starts 5 to its right.
  const ui::CRect led(r.left + 2, cy - 4, r.left + 10, cy + 4);
  const bool on = isOn();
  if (on) {
    ui::CRect halo = led;
    halo.extend(4, 4);
    context->setFillColor(palette::kCyan.withAlpha(70));
    context->drawEllipse(halo, ui::kDrawFilled);
    context->setFillColor(palette::kCyan);
  } else {
    context->setFillColor(kLedOff);
  }
  context->drawEllipse(led, ui::kDrawFilled);

  context->setFont(makeFont(11, ui::kBoldFace));
  context->setFontColor(on ? palette::kText : palette::kTextDim);
  context->drawString(title_, ui::CRect(r.left + 15, r.top, r.right, r.bottom), ui::kLeftText);
  setDirty(false);
}

void LedToggle::onMouseDownEvent(ui::MouseDownEvent& event) {
  if (!event.buttonState.isLeft()) return;
  beginEdit();
  // The value is set before valueChanged so that the listener reads the new one. A value of 0.7
  // counts as on and goes to 0; exactly 0.5 counts as off and goes to 1.
  setValue(isOn() ? 0.f : 1.f);
  valueChanged();
  endEdit();
  invalid();
  event.consumed = true;
}

}  // namespace Tindral
