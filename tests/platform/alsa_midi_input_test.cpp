// The ALSA sequencer back end: events to channel messages everywhere; against the real
// sequencer, with a keyboard port the test creates, where /dev/snd/seq exists.
#include "platform/alsa_midi_input.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

namespace Tindral::platform {
namespace {

// Checks how sequencer events turn into packed MIDI words, which ports count as keyboards, and how
// devices are listed, opened and announced. The conversion and port tests run on any machine,
// since they work on hand-built events and port descriptions. Two tests open a second sequencer
// client that plays the part of a keyboard, and skip where /dev/snd/seq is missing; another runs
// only there. In the receiving test the events travel from that client's port through the opened
// input to a Collector, on which the test waits.
snd_seq_event_t event(snd_seq_event_type_t type) {
  snd_seq_event_t ev{};
  ev.type = type;
  return ev;
}

// The status byte is the message kind plus the channel, so a note-on on channel 3 gives 0x90 + 3 =
// 0x93 and a note-off on channel 15 gives 0x8F. Events that are no channel message give 0.
TEST(AlsaSequencerEvents, BecomeThreeByteChannelMessages) {
  auto on = event(SND_SEQ_EVENT_NOTEON);
  on.data.note = {3, 60, 100, 0, 0};
  EXPECT_EQ(midiWordOfSequencerEvent(&on), midiWord(0x93, 60, 100));
  auto onZero = event(SND_SEQ_EVENT_NOTEON);
  onZero.data.note = {0, 61, 0, 0, 0};
  EXPECT_EQ(midiWordOfSequencerEvent(&onZero), midiWord(0x90, 61, 0)) << "velocity 0 stays for the parser";
  auto off = event(SND_SEQ_EVENT_NOTEOFF);
  off.data.note = {15, 62, 40, 0, 0};
  EXPECT_EQ(midiWordOfSequencerEvent(&off), midiWord(0x8F, 62, 40));
  auto cc = event(SND_SEQ_EVENT_CONTROLLER);
  cc.data.control.channel = 1;
  cc.data.control.param = 64;
  cc.data.control.value = 127;
  EXPECT_EQ(midiWordOfSequencerEvent(&cc), midiWord(0xB1, 64, 127));
  auto bend = event(SND_SEQ_EVENT_PITCHBEND);
  // ALSA centres the bend on 0, while MIDI sends 14 bits, low seven first. So 0 becomes 8192,
  // which is low 0 and high 64, and 8191 becomes 16383, which is 127 and 127. The value 20000 lies
  // beyond the range and must be clamped, not wrapped into other bits.
  const std::pair<int, uint32_t> bends[] = {{0, midiWord(0xE0, 0, 64)},
                                            {-8192, midiWord(0xE0, 0, 0)},
                                            {8191, midiWord(0xE0, 127, 127)},
                                            {20000, midiWord(0xE0, 127, 127)}};
  for (auto [value, word] : bends) {
    bend.data.control.value = value;
    EXPECT_EQ(midiWordOfSequencerEvent(&bend), word) << value;
  }
  auto press = event(SND_SEQ_EVENT_CHANPRESS);
  press.data.control.value = 90;
  EXPECT_EQ(midiWordOfSequencerEvent(&press), midiWord(0xD0, 90, 0));
  // Placement new overwrites the whole event, so no note data from before is left in it; the event
  // type is trivial and needs no destructor call.
  EXPECT_EQ(midiWordOfSequencerEvent(new (&on) snd_seq_event_t(event(SND_SEQ_EVENT_PORT_EXIT))), 0u);
  EXPECT_EQ(midiWordOfSequencerEvent(new (&on) snd_seq_event_t(event(SND_SEQ_EVENT_SYSEX))), 0u);
}

// Messages may arrive on a thread other than the test's, so the list is changed and its size
// checked under the mutex.
struct Collector : MidiReceiver {
  void midiMessage(uint32_t word) override {
    std::lock_guard<std::mutex> lock(m);
    words.push_back(word);
    cv.notify_all();
  }
  bool waitFor(size_t count) {
    std::unique_lock<std::mutex> lock(m);
    // The predicate is checked before sleeping, so messages that came before the call count too. A
    // false result means fewer than count came within three seconds.
    return cv.wait_for(lock, std::chrono::seconds(3), [&] { return words.size() >= count; });
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<uint32_t> words;
};

TEST(AlsaMidiInputs, ReceivesFromAPortOfAnotherClient) {
  if (!std::filesystem::exists("/dev/snd/seq"))
    GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing)";
  snd_seq_t* keyboard = nullptr;
  ASSERT_GE(snd_seq_open(&keyboard, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
  snd_seq_set_client_name(keyboard, "Tindral Test Keyboard");
  // Another client can subscribe to this port only because it has both READ and SUBS_READ.
  int port =
      snd_seq_create_simple_port(keyboard, "Test Keys", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE);
  ASSERT_GE(port, 0);
  {
    AlsaMidiInputs inputs("Tindral Test");
    ASSERT_TRUE(inputs.available());
    int index = -1;
    for (int i = 0; i < inputs.deviceCount(); ++i)
      if (inputs.deviceName(i) == "Test Keys") index = i;
    ASSERT_GE(index, 0) << "the test's port is listed";
    // Declared before the opened input, so that the receiver outlives whatever may still deliver
    // to it.
    Collector received;
    auto opened = inputs.open(index, received);
    ASSERT_NE(opened, nullptr);
    opened->start();
    // The event is taken by value, so addressing it leaves the caller's copy alone. It goes to
    // whoever subscribes to the port, bypasses the queues and is sent unbuffered, so no drain call
    // is needed.
    const auto send = [&](snd_seq_event_t ev) {
      snd_seq_ev_set_source(&ev, port);
      snd_seq_ev_set_subs(&ev);
      snd_seq_ev_set_direct(&ev);
      return snd_seq_event_output_direct(keyboard, &ev);
    };
    snd_seq_event_t ev{};
    snd_seq_ev_set_noteon(&ev, 2, 64, 99);
    ASSERT_GE(send(ev), 0);
    snd_seq_ev_set_pitchbend(&ev, 0, 8191);
    ASSERT_GE(send(ev), 0);
    // Both messages must be in before the list is indexed, and the checks below also hold them to
    // the order of sending.
    ASSERT_TRUE(received.waitFor(2));
    EXPECT_EQ(received.words[0], midiWord(0x92, 64, 99));
    EXPECT_EQ(received.words[1], midiWord(0xE0, 127, 127));

    // The keyboard goes away while open: nothing breaks, closing still works.
    snd_seq_delete_simple_port(keyboard, port);
    opened->stop();
    opened.reset();
  }
  snd_seq_close(keyboard);
}

// The lack of a sequencer shows as an empty list, not as a failure: an index without a device
// gives an empty name and a null input.
TEST(AlsaMidiInputs, WithoutASequencerThereAreNoDevices) {
  if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has a sequencer";
  AlsaMidiInputs inputs;
  EXPECT_FALSE(inputs.available());
  EXPECT_EQ(inputs.deviceCount(), 0);
  EXPECT_EQ(inputs.deviceName(0), "");
  Collector c;
  EXPECT_EQ(inputs.open(0, c), nullptr);
}

TEST(AlsaKeyboardPorts, TheThroughPortIsLeftOutByItsClientHardwareAndProgramsCount) {
  constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
  constexpr unsigned kDuplex = kReadable | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  constexpr unsigned kGeneric = SND_SEQ_PORT_TYPE_MIDI_GENERIC;
  // The port lists its client number, whether a driver owns that client, its type bits and its
  // capability bits, in that order.
  struct Case {
    const char* what;
    SequencerPort port;
    bool keyboard;
  };
  const Case cases[] = {
      // The kernel's "Midi Through" (snd-seq-dummy): a driver's client, a software port.
      {"through port",
       {14, true, kGeneric | SND_SEQ_PORT_TYPE_SOFTWARE | SND_SEQ_PORT_TYPE_PORT, kDuplex},
       false},
      // The same port under another client number and name is still left out.
      {"through port elsewhere", {20, true, kGeneric | SND_SEQ_PORT_TYPE_SOFTWARE, kDuplex}, false},
      {"USB keyboard",
       {24, true, kGeneric | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT, kDuplex},
       true},
      {"virtual keyboard program", {128, false, kGeneric | SND_SEQ_PORT_TYPE_APPLICATION, kReadable}, true},
      {"program port without a type", {129, false, 0, kReadable}, true},
      {"system announcements", {SND_SEQ_CLIENT_SYSTEM, true, 0, kReadable}, false},
      {"write-only port",
       {130, false, kGeneric, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE},
       false},
      {"no subscriptions", {131, false, kGeneric, SND_SEQ_PORT_CAP_READ}, false},
      {"not exported", {132, false, kGeneric, kReadable | SND_SEQ_PORT_CAP_NO_EXPORT}, false},
  };
  // A port needs both read capabilities and must not be marked NO_EXPORT; being writable as well
  // does not matter, as the duplex USB keyboard shows. The software type rules out a driver's port
  // whatever its client number, 14 or 20.
  for (const Case& c : cases) EXPECT_EQ(isKeyboardPort(c.port), c.keyboard) << c.what;
}

TEST(AlsaKeyboardPorts, AnnouncementsAreTheComingAndGoingOfClientsAndPorts) {
  for (auto type : {SND_SEQ_EVENT_CLIENT_START, SND_SEQ_EVENT_CLIENT_EXIT, SND_SEQ_EVENT_PORT_START,
                    SND_SEQ_EVENT_PORT_EXIT, SND_SEQ_EVENT_PORT_CHANGE}) {
    auto ev = event(type);
    EXPECT_TRUE(isAnnouncement(&ev)) << type;
    EXPECT_EQ(midiWordOfSequencerEvent(&ev), 0u);
  }
  // A new subscription changes neither clients nor ports, so it must not count as a change of the
  // device list.
  for (auto type : {SND_SEQ_EVENT_NOTEON, SND_SEQ_EVENT_PORT_SUBSCRIBED, SND_SEQ_EVENT_CLOCK}) {
    auto ev = event(type);
    EXPECT_FALSE(isAnnouncement(&ev)) << type;
  }
}

TEST(AlsaMidiInputs, APortThatAppearsWhileRunningIsAnnounced) {
  if (!std::filesystem::exists("/dev/snd/seq"))
    GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing)";
  AlsaMidiInputs inputs("Tindral Test");
  ASSERT_TRUE(inputs.available());
  ASSERT_GE(inputs.changeFd(), 0);
  // Takes what is already pending, so that the poll below wakes for the new port and not for
  // something older.
  inputs.takeChanges();
  // The later counts are compared with this one, so they hold only while no other keyboard port
  // comes or goes during the test.
  const int before = inputs.deviceCount();
  snd_seq_t* keyboard = nullptr;
  ASSERT_GE(snd_seq_open(&keyboard, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
  int port =
      snd_seq_create_simple_port(keyboard, "Late Keys", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  ASSERT_GE(port, 0);
  pollfd fd{inputs.changeFd(), POLLIN, 0};
  ASSERT_EQ(poll(&fd, 1, 2000), 1) << "no announcement";
  EXPECT_TRUE(inputs.takeChanges());
  EXPECT_EQ(inputs.deviceCount(), before + 1);
  snd_seq_close(keyboard);
  // Closing the client removes its port as well. The first announcements must have been read by
  // takeChanges(), or this poll would return for them; poll() rewrites revents, so the same pollfd
  // serves again.
  ASSERT_EQ(poll(&fd, 1, 2000), 1) << "no announcement of its going";
  EXPECT_TRUE(inputs.takeChanges());
  EXPECT_EQ(inputs.deviceCount(), before);
}

}  // namespace
}  // namespace Tindral::platform
