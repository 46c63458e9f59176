// What a frame asks of the editor that owns it: the knob mode and the edit brackets.
#pragma once

#include <cstdint>

namespace Tindral::ui {

class VSTGUIEditorInterface {
 public:
  virtual ~VSTGUIEditorInterface() = default;
  // One of the knob modes of ui/knob.h; 0 is the circular mode.
  virtual int32_t getKnobMode() const { return 0; }
  // A control with this tag begins or ends a gesture (a drag, a click, a wheel turn).
  virtual void beginEdit(int32_t tag) { (void)tag; }
  virtual void endEdit(int32_t tag) { (void)tag; }
  // The window stopped showing (the host hid it): anything open for typing should end.
  virtual void frameHidden() {}
};

}  // namespace Tindral::ui
