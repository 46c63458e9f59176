// The GLOBAL page's playing settings, which belong to the instance and not to the sound:
// the "MPE" switch, the per-note bend range and the TUNING list. They read and set the
// editor host's playing settings (editor_host.h), never a parameter. User-interface thread.
#pragma once

#include <functional>
#include <string>

#include "editor/editor_host.h"
#include "ui/control.h"
#include "ui/text_label.h"

namespace Tindral {

class LedToggle;
class MenuButton;

class PlayingSettings : public ui::IControlListener {
 public:
  explicit PlayingSettings(EditorHost& host) : host_(host) {}

  // Adds the controls at (x, y) of the page being built through `add`.
  void build(ui::CCoord x, ui::CCoord y, const std::function<void(ui::CView*)>& add);
  // The host's settings may change elsewhere (a state restored, an MPE zone message): shown
  // again from it.
  void refresh();
  // The editor closed: its controls are gone, so nothing is shown until the next build.
  void clear() {
    mpe_ = nullptr;
    bendRange_ = nullptr;
    tuning_ = nullptr;
    message_ = nullptr;
  }

  void valueChanged(ui::CControl* control) override;

  LedToggle* getMpeToggle() const { return mpe_; }
  MenuButton* getBendRangeButton() const { return bendRange_; }
  MenuButton* getTuningButton() const { return tuning_; }
  ui::CTextLabel* getMessageLabel() const { return message_; }
  // The per-note bend ranges offered, in semitones.
  static constexpr double kBendRanges[] = {12.0, 24.0, 48.0, 96.0};

 private:
  void openBendRanges(MenuButton* button);
  void openTunings(MenuButton* button);

  EditorHost& host_;
  LedToggle* mpe_ = nullptr;
  MenuButton* bendRange_ = nullptr;
  MenuButton* tuning_ = nullptr;
  ui::CTextLabel* message_ = nullptr;
  // What the buttons last showed, so a refresh redraws only a change.
  double shownRange_ = 0.0;
  std::string shownTuning_;
};

}  // namespace Tindral
