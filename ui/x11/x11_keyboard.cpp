// X11Keyboard: xkbcommon-x11 keymap and state, key translation.
#include "ui/x11/x11_keyboard.h"

// Turns X key events into toolkit keyboard events, using an xkbcommon keymap and state read from
// the server's core keyboard. init must succeed first; after that, XKB events passed to
// handleXkbEvent keep the keymap and modifier state current, and translate reads that state for
// each key. The set of held keys, which translate alone updates, tells a repeat from a first
// press.
#define explicit explicit_  // xcb/xkb.h names a struct field "explicit"
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace Tindral::ui {

VirtualKey virtualKeyFromKeysym(uint32_t keysym) {
  // Keypad navigation keys share the code of their main-block twins, but the keypad's Enter stays
  // distinct from Return.
  switch (keysym) {
    case XKB_KEY_BackSpace:
      return VirtualKey::Back;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab:
      return VirtualKey::Tab;
    case XKB_KEY_Return:
      return VirtualKey::Return;
    case XKB_KEY_Escape:
      return VirtualKey::Escape;
    case XKB_KEY_space:
    case XKB_KEY_KP_Space:
      return VirtualKey::Space;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
      return VirtualKey::End;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
      return VirtualKey::Home;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
      return VirtualKey::Left;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
      return VirtualKey::Up;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
      return VirtualKey::Right;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
      return VirtualKey::Down;
    case XKB_KEY_Page_Up:
    case XKB_KEY_KP_Page_Up:
      return VirtualKey::PageUp;
    case XKB_KEY_Page_Down:
    case XKB_KEY_KP_Page_Down:
      return VirtualKey::PageDown;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert:
      return VirtualKey::Insert;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
      return VirtualKey::Delete;
    case XKB_KEY_KP_Enter:
      return VirtualKey::Enter;
    default:
      break;
  }
  // Relies on F1 to F12 being consecutive in both enumerations: F5 is 4 past F1 here and so lands
  // 4 past VirtualKey::F1.
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12)
    return static_cast<VirtualKey>(static_cast<uint32_t>(VirtualKey::F1) + (keysym - XKB_KEY_F1));
  return VirtualKey::None;
}

Modifiers modifiersFromXState(uint16_t state) {
  Modifiers m;
  if (state & XCB_MOD_MASK_SHIFT) m.add(ModifierKey::Shift);
  if (state & XCB_MOD_MASK_CONTROL) m.add(ModifierKey::Control);
  if (state & XCB_MOD_MASK_1) m.add(ModifierKey::Alt);
  if (state & XCB_MOD_MASK_4) m.add(ModifierKey::Super);
  // Other state bits, such as Caps Lock and the pointer buttons, are dropped.
  return m;
}

uint32_t keycodeToKeyPosition(uint8_t keycode) {
  // Keycodes below the offset give 0 instead of wrapping round to a huge unsigned value.
  return keycode >= kEvdevOffset ? keycode - kEvdevOffset : 0;
}

X11Keyboard::~X11Keyboard() {
  // Each pointer is tested because init can fail before creating all three.
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (context_) xkb_context_unref(context_);
}

bool X11Keyboard::init(xcb_connection_t* connection) {
  connection_ = connection;
  // The extension must be set up before the device and keymap queries below, and it also yields
  // the event base that handleXkbEvent compares against.
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEventBase_,
                                   nullptr))
    return false;
  deviceId_ = xkb_x11_get_core_keyboard_device_id(connection);
  if (deviceId_ < 0) return false;
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context_) return false;
  reloadKeymap();
  // reloadKeymap returns no result, so a missing state is the sign that the first load failed.
  if (!state_) return false;

  // Keymap changes and modifier/group state arrive as XKB events on this connection.
  const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                          XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                            XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                            XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                            XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  xcb_xkb_select_events(connection, static_cast<xcb_xkb_device_spec_t>(deviceId_), events, 0, events,
                        mapParts, mapParts, nullptr);

  // Without this the server turns a held key into release-press pairs, which cannot be
  // told from fast typing.
  auto cookie = xcb_xkb_per_client_flags(connection, static_cast<xcb_xkb_device_spec_t>(deviceId_),
                                         XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                         XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
  // Without a reply the flag keeps its earlier value and init still succeeds.
  if (auto* reply = xcb_xkb_per_client_flags_reply(connection, cookie, nullptr)) {
    detectableRepeat_ = (reply->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT) != 0;
    std::free(reply);
  }
  return true;
}

// Builds the new keymap and state completely before releasing the old pair, so a failure at either
// step leaves the keyboard working as before.
void X11Keyboard::reloadKeymap() {
  xkb_keymap* keymap =
      xkb_x11_keymap_new_from_device(context_, connection_, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) return;  // keep the old one rather than lose the keyboard
  // Reading the state from the device carries over modifiers and the layout already active, which
  // a blank state would lose until the next state event.
  xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_, deviceId_);
  if (!state) {
    xkb_keymap_unref(keymap);
    return;
  }
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
}

bool X11Keyboard::handleXkbEvent(const xcb_generic_event_t* event) {
  // The mask removes the top bit, which marks events sent by another client. All XKB events share
  // one response type, the event base.
  if (!state_ || (event->response_type & 0x7f) != xkbEventBase_) return false;
  // Every XKB event starts with the same header; its second byte is the XKB event type.
  const auto* any = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
  // Events of another device count as handled but change nothing.
  if (any->deviceID != deviceId_) return true;
  switch (any->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
      if (any->changed & XCB_XKB_NKN_DETAIL_KEYCODES) reloadKeymap();
      break;
    }
    case XCB_XKB_MAP_NOTIFY:
      reloadKeymap();
      break;
    case XCB_XKB_STATE_NOTIFY: {
      const auto* s = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
      // The server's modifiers and groups replace the local ones as a whole. This is the only
      // place that updates an existing state, so translate does not feed key presses into it.
      xkb_state_update_mask(
          state_, s->baseMods, s->latchedMods, s->lockedMods, static_cast<xkb_layout_index_t>(s->baseGroup),
          static_cast<xkb_layout_index_t>(s->latchedGroup), static_cast<xkb_layout_index_t>(s->lockedGroup));
      break;
    }
    default:
      break;
  }
  return true;
}

bool X11Keyboard::translate(uint8_t keycode, bool press, uint16_t state, KeyboardEvent& out) {
  if (!state_) return false;
  bool repeat = false;
  // A press whose keycode is already in the set is a repeat: press, press, release gives false,
  // true, false. This needs the server to leave out the releases between repeats, as asked for in
  // init. The set is updated even when the key turns out to have no meaning for the toolkit.
  if (press)
    repeat = !down_.insert(keycode).second;
  else
    down_.erase(keycode);

  xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, keycode);
  uint32_t ch = xkb_state_key_get_utf32(state_, keycode);
  // With Control held xkb turns letters into control codes; the toolkit wants the letter
  // and the modifier, as for any other shortcut.
  if (ch < 0x20 || ch == 0x7f) ch = xkb_keysym_to_utf32(sym);
  // Control+A first gives 0x01, and the keysym then restores 0x61, the letter a. Return gives 0x0d
  // both times, so its character is cleared here and only its virtual key remains.
  if (ch < 0x20 || ch == 0x7f) ch = 0;

  out = KeyboardEvent{};
  out.type = press ? KeyboardEvent::Type::KeyDown : KeyboardEvent::Type::KeyUp;
  out.character = static_cast<char32_t>(ch);
  out.virt = virtualKeyFromKeysym(sym);
  out.keyCode = keycodeToKeyPosition(keycode);
  // The modifiers come from the event's own state field, not from the xkb state used for the
  // symbol.
  out.modifiers = modifiersFromXState(state);
  out.isRepeat = repeat;
  // False means nothing to deliver: Shift pressed alone has neither a character nor a virtual key,
  // though out has still been filled in.
  return out.character != 0 || out.virt != VirtualKey::None;
}

}  // namespace Tindral::ui
