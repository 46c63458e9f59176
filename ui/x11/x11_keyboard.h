// Keys of an X connection through xkbcommon: keymap and state of the core keyboard,
// characters, virtual keys, and detectable auto-repeat.
#pragma once

#include "ui/events.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <set>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace Tindral::ui {

// The virtual key of an X keysym (keypad navigation keys count as the plain ones).
VirtualKey virtualKeyFromKeysym(uint32_t keysym);
// Shift, Control, Alt (Mod1) and Super (Mod4) from an X event's state field.
Modifiers modifiersFromXState(uint16_t state);
// X servers number keys as the Linux input layer does, plus 8 (the keycodes 0 to 7 are
// reserved by the core protocol).
inline constexpr uint8_t kEvdevOffset = 8;
// The key's position (KeyboardEvent::keyCode) of an X keycode; 0 for the reserved ones.
uint32_t keycodeToKeyPosition(uint8_t keycode);

class X11Keyboard {
 public:
  X11Keyboard() = default;
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // Loads the core keyboard's keymap, selects the XKB events that keep the state in step,
  // and asks the server for detectable auto-repeat (press, press, ..., release).
  // False when the server has no XKB: keys then produce no events.
  bool init(xcb_connection_t* connection);
  bool ready() const { return state_ != nullptr; }

  // True when the event was one of the XKB extension's and has been handled.
  bool handleXkbEvent(const xcb_generic_event_t* event);

  // A key press or release as the frame sees it. Returns false for keys that mean nothing
  // to the toolkit (modifier keys alone, keys without character or virtual key).
  bool translate(uint8_t keycode, bool press, uint16_t state, KeyboardEvent& out);

  bool detectableAutoRepeat() const { return detectableRepeat_; }

 private:
  void reloadKeymap();

  xcb_connection_t* connection_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  int32_t deviceId_ = -1;
  uint8_t xkbEventBase_ = 0;
  bool detectableRepeat_ = false;
  std::set<uint8_t> down_;  // keycodes pressed and not yet released, for isRepeat
};

}  // namespace Tindral::ui
