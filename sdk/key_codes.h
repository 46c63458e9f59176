// The virtual key codes and modifier flags of IPlugView::onKeyDown / onKeyUp, which the
// installed SDK subset refers to but does not ship. Values as the VST 3 interface fixes them.
#pragma once

#include "pluginterfaces/base/ftypes.h"

namespace Tindral::sdk {

enum VirtualKeyCodes : Steinberg::int16 {
  KEY_BACK = 1,
  KEY_TAB,
  KEY_CLEAR,
  KEY_RETURN,
  KEY_PAUSE,
  KEY_ESCAPE,
  KEY_SPACE,
  KEY_NEXT,
  KEY_END,
  KEY_HOME,
  KEY_LEFT,
  KEY_UP,
  KEY_RIGHT,
  KEY_DOWN,
  KEY_PAGEUP,
  KEY_PAGEDOWN,
  KEY_SELECT,
  KEY_PRINT,
  KEY_ENTER,
  KEY_SNAPSHOT,
  KEY_INSERT,
  KEY_DELETE,
  KEY_HELP,
  KEY_NUMPAD0,
  KEY_NUMPAD1,
  KEY_NUMPAD2,
  KEY_NUMPAD3,
  KEY_NUMPAD4,
  KEY_NUMPAD5,
  KEY_NUMPAD6,
  KEY_NUMPAD7,
  KEY_NUMPAD8,
  KEY_NUMPAD9,
  KEY_MULTIPLY,
  KEY_ADD,
  KEY_SEPARATOR,
  KEY_SUBTRACT,
  KEY_DECIMAL,
  KEY_DIVIDE,
  KEY_F1,
  KEY_F2,
  KEY_F3,
  KEY_F4,
  KEY_F5,
  KEY_F6,
  KEY_F7,
  KEY_F8,
  KEY_F9,
  KEY_F10,
  KEY_F11,
  KEY_F12,
};

enum KeyModifier : Steinberg::int16 {
  kShiftKey = 1 << 0,
  kAlternateKey = 1 << 1,
  kCommandKey = 1 << 2,  // the Control key outside macOS
  kControlKey = 1 << 3,  // the Control key on macOS
};

}  // namespace Tindral::sdk
