// Translation of a host's onKeyDown / onKeyUp arguments into the toolkit's key event.
#pragma once

#include "ui/events.h"

#include "pluginterfaces/base/ftypes.h"

namespace Tindral::ui {

// key: the character (UTF-16 unit, 0 when none); keyCode: a virtual key code of
// sdk/key_codes.h (0 when none); modifiers: its KeyModifier flags. Returns false when the
// arguments name no key the toolkit knows (then out is left as a key with nothing in it).
bool keyboardEventFromHost(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers,
                           KeyboardEvent::Type type, KeyboardEvent& out);

}  // namespace Tindral::ui
