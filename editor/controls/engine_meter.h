// EngineMeter: the header's small meter of what the engine does: the voices sounding (of
// 16) and the audio load, with the voice figure in the warning colour for a second after a
// voice was stolen, so a musician sees why a note cut off. It is told new figures (from
// the host's meter notices) and repaints only when what it shows changes; its only timer
// runs during the warning. UI thread.
#pragma once

#include <cstdint>

#include "editor/editor_host.h"
#include "ui/shared_pointer.h"
#include "ui/timer.h"
#include "ui/view.h"

namespace Tindral {

class EngineMeter : public ui::CView {
 public:
  static constexpr uint32_t kWarningMs = 1000;

  explicit EngineMeter(const ui::CRect& size) : CView(size) {}

  // The latest figures. A changed steal count (after the first figures) lights the
  // warning for kWarningMs.
  void setFigures(const EngineMeterFigures& figures);
  // What is shown: the voices, the load in whole percent, and whether the warning is lit.
  int32_t shownVoices() const { return voices_; }
  int32_t shownLoadPercent() const { return loadPercent_; }
  bool warning() const { return warning_; }

  void draw(ui::CDrawContext* context) override;
  bool removed(ui::CView* parent) override;

 private:
  void endWarning();

  int32_t voices_ = 0;
  int32_t loadPercent_ = 0;
  uint32_t steals_ = 0;
  bool known_ = false;  // figures have been set once
  bool warning_ = false;
  ui::SharedPointer<ui::CVSTGUITimer> warningTimer_;
};

}  // namespace Tindral
