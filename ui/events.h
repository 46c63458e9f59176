// Mouse and keyboard events as the frame hands them to views, and the keyboard hook.
#pragma once

#include "ui/geometry.h"

#include <cstdint>

namespace Tindral::ui {

class CFrame;

enum class ModifierKey : uint32_t { Shift = 1, Alt = 2, Control = 4, Super = 8 };

struct Modifiers {
  constexpr Modifiers() = default;
  constexpr Modifiers(ModifierKey key) : flags_(static_cast<uint32_t>(key)) {}

  constexpr bool has(ModifierKey key) const { return (flags_ & static_cast<uint32_t>(key)) != 0; }
  // Exactly this one modifier and no other.
  constexpr bool is(ModifierKey key) const { return flags_ == static_cast<uint32_t>(key); }
  constexpr void add(ModifierKey key) { flags_ |= static_cast<uint32_t>(key); }
  constexpr void remove(ModifierKey key) { flags_ &= ~static_cast<uint32_t>(key); }
  constexpr void clear() { flags_ = 0; }
  constexpr bool empty() const { return flags_ == 0; }
  friend constexpr bool operator==(const Modifiers&, const Modifiers&) = default;

 private:
  uint32_t flags_ = 0;
};

enum class MouseButton : uint32_t { None = 0, Left = 1, Middle = 2, Right = 4 };

struct MouseButtons {
  constexpr MouseButtons() = default;
  constexpr MouseButtons(MouseButton button) : flags_(static_cast<uint32_t>(button)) {}

  constexpr bool isLeft() const { return has(MouseButton::Left); }
  constexpr bool isRight() const { return has(MouseButton::Right); }
  constexpr bool isMiddle() const { return has(MouseButton::Middle); }
  constexpr bool has(MouseButton button) const { return (flags_ & static_cast<uint32_t>(button)) != 0; }
  constexpr void add(MouseButton button) { flags_ |= static_cast<uint32_t>(button); }
  constexpr void add(MouseButtons buttons) { flags_ |= buttons.flags_; }
  constexpr void remove(MouseButtons buttons) { flags_ &= ~buttons.flags_; }
  constexpr void clear() { flags_ = 0; }
  constexpr bool empty() const { return flags_ == 0; }
  friend constexpr bool operator==(const MouseButtons&, const MouseButtons&) = default;

 private:
  uint32_t flags_ = 0;
};

// The position is in the coordinates of the receiving view's parent, the space its
// getViewSize() is given in. A handler sets consumed when it used the event.
struct MouseEvent {
  constexpr MouseEvent() = default;
  constexpr MouseEvent(CPoint position, MouseButtons buttons = {}, Modifiers mods = {})
      : mousePosition(position), buttonState(buttons), modifiers(mods) {}

  CPoint mousePosition;
  MouseButtons buttonState;
  Modifiers modifiers;
  bool consumed = false;
};

// buttonState: the button that went down.
struct MouseDownEvent : MouseEvent {
  using MouseEvent::MouseEvent;
};
// buttonState: the button that went up.
struct MouseUpEvent : MouseEvent {
  using MouseEvent::MouseEvent;
};
// buttonState: the buttons held during the move.
struct MouseMoveEvent : MouseEvent {
  using MouseEvent::MouseEvent;
};
// The view that held the mouse lost it (removed or hidden during a drag).
struct MouseCancelEvent : MouseEvent {
  using MouseEvent::MouseEvent;
};
struct MouseEnterEvent : MouseEvent {
  using MouseEvent::MouseEvent;
};
struct MouseExitEvent : MouseEvent {
  using MouseEvent::MouseEvent;
};
// deltaY > 0: the wheel turned up, away from the user; one notch is 1.
struct MouseWheelEvent : MouseEvent {
  using MouseEvent::MouseEvent;
  double deltaX = 0;
  double deltaY = 0;
};

enum class VirtualKey : uint32_t {
  None,
  Back,
  Tab,
  Return,
  Escape,
  Space,
  End,
  Home,
  Left,
  Up,
  Right,
  Down,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Enter,  // on the keypad
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

struct KeyboardEvent {
  enum class Type { KeyDown, KeyUp };

  Type type = Type::KeyDown;
  // The Unicode character the key produces, 0 for keys without one.
  char32_t character = 0;
  VirtualKey virt = VirtualKey::None;
  // Where the key sits on the keyboard, whatever the layout: the Linux input layer's key
  // number (KEY_A is 30; an X keycode less 8). 0 when the platform does not say.
  uint32_t keyCode = 0;
  Modifiers modifiers;
  bool isRepeat = false;
  bool consumed = false;
};

// Sees every key event of a frame before its focus view does; setting consumed stops it.
class IKeyboardHook {
 public:
  virtual ~IKeyboardHook() = default;
  virtual void onKeyboardEvent(KeyboardEvent& event, CFrame* frame) = 0;
};

}  // namespace Tindral::ui
