// keyboardEventFromHost: VST 3 virtual key codes and modifiers to toolkit keys.
#include "ui/vst/host_keys.h"

#include "sdk/key_codes.h"

namespace Tindral::ui {

namespace {

// Named keys are matched one by one and F1 to F12 by arithmetic; any other code gives None, which
// keyboardEventFromHost takes as its cue to look at the character instead.
VirtualKey virtualKeyFromHost(Steinberg::int16 code) {
  using namespace Tindral::sdk;
  switch (code) {
    case KEY_BACK:
      return VirtualKey::Back;
    case KEY_TAB:
      return VirtualKey::Tab;
    case KEY_RETURN:
      return VirtualKey::Return;
    case KEY_ESCAPE:
      return VirtualKey::Escape;
    case KEY_SPACE:
      return VirtualKey::Space;
    case KEY_END:
      return VirtualKey::End;
    case KEY_HOME:
      return VirtualKey::Home;
    case KEY_LEFT:
      return VirtualKey::Left;
    case KEY_UP:
      return VirtualKey::Up;
    case KEY_RIGHT:
      return VirtualKey::Right;
    case KEY_DOWN:
      return VirtualKey::Down;
    case KEY_PAGEUP:
      return VirtualKey::PageUp;
    case KEY_PAGEDOWN:
      return VirtualKey::PageDown;
    case KEY_INSERT:
      return VirtualKey::Insert;
    case KEY_DELETE:
      return VirtualKey::Delete;
    case KEY_ENTER:
      return VirtualKey::Enter;
    default:
      break;
  }
  // The distance from KEY_F1 carries over, so KEY_F3 becomes F1 + 2. Both enumerations must keep
  // these twelve keys consecutive and in the same order.
  if (code >= KEY_F1 && code <= KEY_F12)
    return static_cast<VirtualKey>(static_cast<uint32_t>(VirtualKey::F1) +
                                   static_cast<uint32_t>(code - KEY_F1));
  return VirtualKey::None;
}

}  // namespace

bool keyboardEventFromHost(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers,
                           KeyboardEvent::Type type, KeyboardEvent& out) {
  using namespace Tindral::sdk;
  // Clears whatever a reused event still holds, since the modifiers below are only ever added.
  out = KeyboardEvent{};
  out.type = type;
  out.virt = virtualKeyFromHost(keyCode);
  // A recognised key code wins; the character is consulted only without one.
  if (out.virt == VirtualKey::None) {
    // Hosts that send only the character send control codes for these keys.
    switch (key) {
      case 8:
        out.virt = VirtualKey::Back;
        break;
      case 9:
        out.virt = VirtualKey::Tab;
        break;
      case 10:
      case 13:
        out.virt = VirtualKey::Return;
        break;
      case 27:
        out.virt = VirtualKey::Escape;
        break;
      case 127:
        out.virt = VirtualKey::Delete;
        break;
      default:
        break;
    }
  }
  // Control codes (a host may pass 8 for Backspace or 13 for Return) and lone surrogate
  // halves are not characters; the virtual key says what they mean.
  char32_t ch = key;
  // With key 13 and no key code, virt is already Return and the character becomes 0; 0x61 passes
  // unchanged.
  if (ch < 0x20 || ch == 0x7f || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0;
  // Space sent as a bare key code still types a blank. The reverse does not hold: character 32
  // alone leaves virt at None.
  if (ch == 0 && out.virt == VirtualKey::Space) ch = U' ';
  out.character = ch;
  if (modifiers & kShiftKey) out.modifiers.add(ModifierKey::Shift);
  if (modifiers & kAlternateKey) out.modifiers.add(ModifierKey::Alt);
  // Either flag, or both, ends up as Control.
  if (modifiers & (kCommandKey | kControlKey)) out.modifiers.add(ModifierKey::Control);
  // Modifiers alone do not count: key 0 and code 0 with Shift held returns false, and keyEvent
  // then passes nothing to the frame.
  return out.character != 0 || out.virt != VirtualKey::None;
}

}  // namespace Tindral::ui
