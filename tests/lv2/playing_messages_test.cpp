// The patch messages of the playing settings as the UI and the DSP read them: Sets of each
// setting, Gets with and without a property (the editor's one Get also asks for the sound's
// name), and damaged messages whose value runs past the object, read from a buffer of
// exactly the message's size.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "lv2/playing_messages.h"
#include "lv2/preset_name_message.h"
#include "tests/support/urid_map.h"

namespace Tindral::lv2 {
namespace {

class PlayingMessages : public ::testing::Test {
 protected:
  // The message `make` forges, copied into a buffer of exactly its size.
  template <typename Make>
  std::vector<uint8_t> forge(Make&& make) {
    std::vector<uint64_t> room(512);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids_.mapFeature());
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(room.data()), room.size() * 8);
    EXPECT_TRUE(make(forge));
    const auto* atom = reinterpret_cast<const LV2_Atom*>(room.data());
    const auto* bytes = reinterpret_cast<const uint8_t*>(room.data());
    return std::vector<uint8_t>(bytes, bytes + sizeof(LV2_Atom) + atom->size);
  }
  static LV2_Atom* atomOf(std::vector<uint8_t>& bytes) { return reinterpret_cast<LV2_Atom*>(bytes.data()); }
  // The object's last property's value atom (the Set's value).
  static LV2_Atom* valueOf(std::vector<uint8_t>& bytes) {
    LV2_Atom* value = nullptr;
    LV2_ATOM_OBJECT_FOREACH(reinterpret_cast<LV2_Atom_Object*>(bytes.data()), property) {
      value = &property->value;
    }
    return value;
  }

  Tindral::test::UridMap urids_;
  PlayingUrids playing_{*urids_.mapFeature()};
  PresetNameUrids names_ = mapPresetNameUrids(*urids_.mapFeature());
};

TEST_F(PlayingMessages, SetsAndGetsAreReadInEitherObjectType) {
  std::vector<uint8_t> mpe = forge([&](LV2_Atom_Forge& f) { return forgeMpe(f, playing_, true); });
  atomOf(mpe)->type = playing_.atomBlank;  // older hosts and UIs send blank objects
  const PlayingMessage on = readPlayingMessage(playing_, atomOf(mpe));
  EXPECT_EQ(on.kind, PlayingMessage::Kind::kMpe);
  EXPECT_TRUE(on.on);

  std::vector<uint8_t> tuning =
      forge([&](LV2_Atom_Forge& f) { return forgeText(f, playing_, playing_.tuningFile, "/t/a.scl", 8); });
  const PlayingMessage path = readPlayingMessage(playing_, atomOf(tuning));
  ASSERT_EQ(path.kind, PlayingMessage::Kind::kTuningFile);
  EXPECT_EQ(std::string_view(path.text, path.textSize), "/t/a.scl");

  // The editor's one Get asks for everything: the playing settings and the sound's name.
  std::vector<uint8_t> get = forge([&](LV2_Atom_Forge& f) { return forgeGet(f, playing_); });
  std::string_view name;
  EXPECT_EQ(readPlayingMessage(playing_, atomOf(get)).kind, PlayingMessage::Kind::kGet);
  EXPECT_EQ(readPresetNameMessage(atomOf(get), static_cast<uint32_t>(get.size()), names_, name),
            PresetNameMessage::Get);
  std::vector<uint8_t> nameGet = forge([&](LV2_Atom_Forge& f) { return forgePresetNameGet(f, names_); });
  EXPECT_EQ(readPlayingMessage(playing_, atomOf(nameGet)).kind, PlayingMessage::Kind::kGet);
}

TEST_F(PlayingMessages, AValueRunningPastTheObjectIsRefusedUnread) {
  using Make = bool (*)(LV2_Atom_Forge&, const PlayingUrids&);
  const Make cases[] = {
      [](LV2_Atom_Forge& f, const PlayingUrids& u) { return forgeText(f, u, u.tuningFile, "/t/a.scl", 8); },
      [](LV2_Atom_Forge& f, const PlayingUrids& u) { return forgeText(f, u, u.tuningName, "Nineteen", 8); },
      [](LV2_Atom_Forge& f, const PlayingUrids& u) { return forgePerNoteBendRange(f, u, 12.0); },
  };
  for (const auto& make : cases) {
    std::vector<uint8_t> message = forge([&](LV2_Atom_Forge& f) { return make(f, playing_); });
    ASSERT_NE(readPlayingMessage(playing_, atomOf(message)).kind, PlayingMessage::Kind::kNone);
    valueOf(message)->size += 64;  // the text's null, or the number, beyond the buffer
    EXPECT_EQ(readPlayingMessage(playing_, atomOf(message)).kind, PlayingMessage::Kind::kNone);
  }
}

}  // namespace
}  // namespace Tindral::lv2
