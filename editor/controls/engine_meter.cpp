// The engine meter: its figures, its warning and its drawing.
#include "editor/controls/engine_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "engine/voice.h"
#include "ui/draw_context.h"

namespace Tindral {

namespace {
// Shows the voices in use, a warning when a voice is stolen, and the engine load as a figure and a
// bar. setFigures() reduces incoming figures to what is displayed and asks for a repaint only when
// that changes; draw() reads just the stored values. A steal starts a one-shot timer whose end,
// endWarning(), restores the normal label. removed() drops the timer with the window.
constexpr ui::CCoord kFontSize = 10;
constexpr ui::CCoord kVoicesWidth = 92;  // "STOLEN 16/16" and the gap after it
constexpr ui::CCoord kLoadLabelWidth = 34;
constexpr ui::CCoord kLoadTextWidth = 36;
constexpr ui::CCoord kBarHeight = 4;
constexpr int32_t kHighLoadPercent = 90;
}  // namespace

void EngineMeter::setFigures(const EngineMeterFigures& figures) {
  const int32_t voices = std::clamp(figures.voices, 0, kVoiceCount);
  // A load that is NaN or infinite counts as full, so it shows as 100% in the warning colour.
  const double load = std::isfinite(figures.load) ? std::clamp(figures.load, 0.0, 1.0) : 1.0;
  const auto loadPercent = static_cast<int32_t>(std::lround(load * 100.0));
  // The first figures only set the baseline: the steal count may already be above zero when the
  // meter starts.
  const bool stolen = known_ && figures.steals != steals_;
  // Compares whole percents, so a load going from 0.412 to 0.414 stays at 41 and repaints nothing.
  // A steal during a lit warning only extends the timer.
  const bool changed = !known_ || voices != voices_ || loadPercent != loadPercent_ || (stolen && !warning_);
  known_ = true;
  voices_ = voices;
  loadPercent_ = loadPercent;
  steals_ = figures.steals;
  if (stolen) {
    warning_ = true;
    // Each steal lights the warning for the whole time again.
    if (!warningTimer_)
      warningTimer_ = ui::makeOwned<ui::CVSTGUITimer>(
          getRunLoop(), [this](ui::CVSTGUITimer*) { endWarning(); }, kWarningMs, false);
    // Stopping first makes a running timer begin its full period again.
    warningTimer_->stop();
    warningTimer_->start();
  }
  if (changed) invalid();
}

void EngineMeter::endWarning() {
  if (warningTimer_) warningTimer_->stop();  // one shot
  if (!warning_) return;
  warning_ = false;
  invalid();
}

bool EngineMeter::removed(ui::CView* parent) {
  // The timer runs on the frame's loop: it stops with the window.
  if (warningTimer_) warningTimer_->stop();
  // Dropped rather than kept, so a later steal creates a new timer on the run loop of that moment.
  warningTimer_ = nullptr;
  warning_ = false;
  return CView::removed(parent);
}

void EngineMeter::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect box = getViewSize();
  context->setFont(makeFont(kFontSize, ui::kBoldFace));

  char text[32];
  ui::CRect cell(box.left, box.top, box.left + kVoicesWidth, box.bottom);
  std::snprintf(text, sizeof text, "%s %d/%d", warning_ ? "STOLEN" : "VOICES", voices_, kVoiceCount);
  context->setFontColor(warning_ ? palette::kOrange : voices_ > 0 ? palette::kText : palette::kTextDim);
  context->drawString(text, cell, ui::kLeftText);

  cell = ui::CRect(cell.right, box.top, cell.right + kLoadLabelWidth, box.bottom);
  context->setFontColor(palette::kTextDim);
  context->drawString("LOAD", cell, ui::kLeftText);
  cell = ui::CRect(cell.right, box.top, cell.right + kLoadTextWidth, box.bottom);
  std::snprintf(text, sizeof text, "%d%%", loadPercent_);
  const bool high = loadPercent_ >= kHighLoadPercent;
  context->setFontColor(high ? palette::kOrange : palette::kText);
  context->drawString(text, cell, ui::kRightText);

  // The load as a bar filling the rest of the box.
  const ui::CCoord barTop = std::round((box.top + box.bottom - kBarHeight) / 2);
  // The cells before the bar take 92 + 34 + 36 and the gap 8, so a box 170 wide or less gets no
  // bar.
  ui::CRect bar(cell.right + 8, barTop, box.right, barTop + kBarHeight);
  if (bar.getWidth() > 0) {
    context->setFillColor(palette::kTrack);
    context->drawRect(bar, ui::kDrawFilled);
    // Shortens the track's own rectangle to the load: 200 wide at 45% leaves 90.
    bar.right = bar.left + bar.getWidth() * loadPercent_ / 100.0;
    context->setFillColor(high ? palette::kOrange : palette::kCyan);
    if (bar.getWidth() > 0) context->drawRect(bar, ui::kDrawFilled);
  }
  setDirty(false);
}

}  // namespace Tindral
