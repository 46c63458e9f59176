// Keysyms and X modifier states as the toolkit's virtual keys and modifiers.
#include "ui/x11/x11_keyboard.h"

#include "ui/key_positions.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Tindral::ui {
namespace {

TEST(X11Keys, KeysymsMapToVirtualKeys) {
  const std::pair<uint32_t, VirtualKey> cases[] = {
      {XKB_KEY_BackSpace, VirtualKey::Back},
      {XKB_KEY_ISO_Left_Tab, VirtualKey::Tab},
      {XKB_KEY_Return, VirtualKey::Return},
      {XKB_KEY_KP_Enter, VirtualKey::Enter},
      {XKB_KEY_Escape, VirtualKey::Escape},
      {XKB_KEY_space, VirtualKey::Space},
      {XKB_KEY_KP_Home, VirtualKey::Home},
      {XKB_KEY_KP_End, VirtualKey::End},
      {XKB_KEY_KP_Left, VirtualKey::Left},
      {XKB_KEY_Right, VirtualKey::Right},
      {XKB_KEY_KP_Page_Up, VirtualKey::PageUp},
      {XKB_KEY_Page_Down, VirtualKey::PageDown},
      {XKB_KEY_KP_Delete, VirtualKey::Delete},
      {XKB_KEY_Insert, VirtualKey::Insert},
      {XKB_KEY_F1, VirtualKey::F1},
      {XKB_KEY_F12, VirtualKey::F12},
      {XKB_KEY_F13, VirtualKey::None},
      {XKB_KEY_a, VirtualKey::None},
      {XKB_KEY_Shift_L, VirtualKey::None},
  };
  for (auto [sym, virt] : cases) EXPECT_EQ(virtualKeyFromKeysym(sym), virt) << std::hex << sym;
}

TEST(X11Keys, StateBitsMapToModifiers) {
  EXPECT_TRUE(modifiersFromXState(0).empty());
  EXPECT_TRUE(modifiersFromXState(XCB_MOD_MASK_SHIFT).is(ModifierKey::Shift));
  EXPECT_TRUE(modifiersFromXState(XCB_MOD_MASK_CONTROL).is(ModifierKey::Control));
  EXPECT_TRUE(modifiersFromXState(XCB_MOD_MASK_1).is(ModifierKey::Alt));
  EXPECT_TRUE(modifiersFromXState(XCB_MOD_MASK_4).is(ModifierKey::Super));
  // Caps and Num Lock and held buttons are not modifiers of a shortcut.
  EXPECT_TRUE(modifiersFromXState(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_BUTTON_MASK_1).empty());
}

TEST(X11Keys, KeycodesGiveTheKeysPlace) {
  EXPECT_EQ(keycodeToKeyPosition(38), 30u);  // A's place on every layout
  EXPECT_EQ(usLayoutCharacter(keycodeToKeyPosition(38)), U'a');
  EXPECT_EQ(usLayoutCharacter(keycodeToKeyPosition(47)), U';');
  EXPECT_EQ(usLayoutCharacter(keycodeToKeyPosition(52)), U'z');
  EXPECT_EQ(keycodeToKeyPosition(7), 0u);  // reserved by the core protocol
  EXPECT_EQ(usLayoutCharacter(0), 0u);
  EXPECT_EQ(usLayoutCharacter(1), 0u);    // Escape
  EXPECT_EQ(usLayoutCharacter(57), 0u);   // the space bar
  EXPECT_EQ(usLayoutCharacter(2), U'1');  // the digit row's first
  EXPECT_EQ(usLayoutCharacter(53), U'/');
}

}  // namespace
}  // namespace Tindral::ui
