// The editor's stand-in while the program is built without it: a plug-in view of the
// editor's size that shows the backdrop, attached exactly as the editor is.
#pragma once

#include "ui/vst/vstgui_editor.h"

namespace Tindral {

class PlaceholderView : public ui::VSTGUIEditor {
 public:
  static constexpr int32_t kWidth = 1000;
  static constexpr int32_t kHeight = 764;  // the editor with the play panel

  explicit PlaceholderView(Steinberg::Vst::EditController* controller);
  bool open(void* parent, const ui::PlatformType& platformType) override;
  void close() override;
};

}  // namespace Tindral
