// HostRunLoop over a host's IRunLoop, and the host's key arguments translated to toolkit keys.
#include "test_host.h"

#include "sdk/key_codes.h"
#include "ui/vst/host_keys.h"
#include "ui/vst/host_run_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace Tindral::ui {
namespace {

// Runs HostRunLoop against a TestPlugFrame playing the host, then checks the key translation with
// a table. Timers and descriptors started on the loop are registered with the host, and their
// callbacks run only while the test drives host.loop. The host's count of registrations shows what
// the loop has taken and given back.
TEST(HostRunLoop, TimersAndDescriptorsRunThroughTheHostAndStopSafely) {
  test::TestPlugFrame host;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    // The inner scope destroys the loop while the host and the pipe still exist, so the count
    // after it shows what the destructor gave back.
    HostRunLoop loop(&host);
    int ticks = 0, reads = 0;
    // Declared ahead of the call because the handler captures it by reference. The handle is
    // assigned before the host's loop first runs the handler.
    RunLoop::Handle timer = 0;
    timer = loop.startTimer(3, [&] {
      if (++ticks == 2) loop.stopTimer(timer);  // the handler removes itself
    });
    ASSERT_NE(timer, 0u);
    RunLoop::Handle watch = loop.watchFd(fds[0], [&] {
      char c;
      // Taking the byte matters: a pipe with unread data stays readable and would call back again,
      // raising reads above 1.
      ASSERT_EQ(::read(fds[0], &c, 1), 1);
      ++reads;
    });
    ASSERT_NE(watch, 0u);
    EXPECT_EQ(host.registrations(), 2u);
    EXPECT_EQ(host.timerPeriods, (std::vector<uint64_t>{3}));

    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    host.loop.runUntil([&] { return ticks >= 2 && reads == 1; }, 1000);
    // 15 ms is room for about five more periods of 3 ms, so a timer that had not really stopped
    // would push ticks past 2.
    host.loop.runFor(15);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(host.registrations(), 1u);

    // A 0 ms period is not handed to the host as is.
    loop.startTimer(0, [] {});
    // The handle of this timer is dropped on purpose. Together with the descriptor watch it leaves
    // two registrations for the destructor to undo.
    EXPECT_EQ(host.timerPeriods.back(), 1u);
    loop.stopTimer(999);  // unknown: ignored
    loop.unwatchFd(999);
  }
  // What the loop still had registered is unregistered when it goes.
  EXPECT_EQ(host.registrations(), 0u);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(HostRunLoop, WithoutAHostNothingStarts) {
  HostRunLoop loop(nullptr);
  // Handle 0 means that nothing was started, which is why the test above checks its handles
  // against 0.
  EXPECT_EQ(loop.startTimer(10, [] {}), 0u);
  EXPECT_EQ(loop.watchFd(0, [] {}), 0u);
}

TEST(HostKeys, TranslatesCharactersVirtualKeysAndModifiers) {
  using namespace Tindral::sdk;
  struct Case {
    Steinberg::char16 key;
    Steinberg::int16 code;
    Steinberg::int16 mods;
    bool known;
    char32_t character;
    VirtualKey virt;
    Modifiers modifiers;
  };
  Modifiers shiftAlt(ModifierKey::Shift);
  shiftAlt.add(ModifierKey::Alt);
  // A virtual key can come from the code or from a control character alone: 13 with no code still
  // gives Return. Control and Command both become Control, and space is the one row with both a
  // character and a virtual key.
  const Case cases[] = {
      {u'a', 0, 0, true, U'a', VirtualKey::None, {}},
      {u'A', 0, kShiftKey, true, U'A', VirtualKey::None, ModifierKey::Shift},
      {u'\u00e9', 0, 0, true, U'\u00e9', VirtualKey::None, {}},
      {u'z', 0, kCommandKey, true, U'z', VirtualKey::None, ModifierKey::Control},
      {u'z', 0, kControlKey, true, U'z', VirtualKey::None, ModifierKey::Control},
      {u'q', 0, kShiftKey | kAlternateKey, true, U'q', VirtualKey::None, shiftAlt},
      {0, KEY_RETURN, 0, true, 0, VirtualKey::Return, {}},
      {13, KEY_RETURN, 0, true, 0, VirtualKey::Return, {}},  // the control code is no character
      {13, 0, 0, true, 0, VirtualKey::Return, {}},           // only the character given
      {8, 0, 0, true, 0, VirtualKey::Back, {}},
      {27, 0, 0, true, 0, VirtualKey::Escape, {}},
      {0, KEY_ENTER, 0, true, 0, VirtualKey::Enter, {}},
      {0, KEY_SPACE, 0, true, U' ', VirtualKey::Space, {}},
      {0, KEY_DELETE, 0, true, 0, VirtualKey::Delete, {}},
      {0, KEY_F1, 0, true, 0, VirtualKey::F1, {}},
      {0, KEY_F12, 0, true, 0, VirtualKey::F12, {}},
      {0, KEY_PAGEDOWN, 0, true, 0, VirtualKey::PageDown, {}},
      {0, static_cast<Steinberg::int16>(KEY_F12 + 12), 0, false, 0, VirtualKey::None, {}},
      {0xD83D, 0, 0, false, 0, VirtualKey::None, {}},  // half a surrogate pair
      {0, 0, kShiftKey, false, 0, VirtualKey::None, ModifierKey::Shift},
  };
  for (const Case& c : cases) {
    KeyboardEvent e;
    // The event is new for each row and is checked even when the result is false: a lone Shift is
    // not a known key, yet its modifier and the event type are still filled in.
    EXPECT_EQ(keyboardEventFromHost(c.key, c.code, c.mods, KeyboardEvent::Type::KeyUp, e), c.known)
        << int(c.key) << " " << c.code;
    EXPECT_EQ(e.type, KeyboardEvent::Type::KeyUp);
    EXPECT_EQ(e.character, c.character) << int(c.key) << " " << c.code;
    EXPECT_EQ(e.virt, c.virt) << int(c.key) << " " << c.code;
    EXPECT_EQ(e.modifiers, c.modifiers) << int(c.key) << " " << c.code;
    EXPECT_FALSE(e.isRepeat);
  }
}

}  // namespace
}  // namespace Tindral::ui
