// The ALSA sequencer back end: events to channel messages everywhere; against the real
// sequencer, with a keyboard port the test creates, where /dev/snd/seq exists.
#include "platform/alsa_midi_input.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

namespace Tindral::platform {
namespace {

snd_seq_event_t event(snd_seq_event_type_t type) {
  snd_seq_event_t ev{};
  ev.type = type;
  return ev;
}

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
  EXPECT_EQ(midiWordOfSequencerEvent(new (&on) snd_seq_event_t(event(SND_SEQ_EVENT_PORT_EXIT))), 0u);
  EXPECT_EQ(midiWordOfSequencerEvent(new (&on) snd_seq_event_t(event(SND_SEQ_EVENT_SYSEX))), 0u);
}

struct Collector : MidiReceiver {
  void midiMessage(uint32_t word) override {
    std::lock_guard<std::mutex> lock(m);
    words.push_back(word);
    cv.notify_all();
  }
  bool waitFor(size_t count) {
    std::unique_lock<std::mutex> lock(m);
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
    Collector received;
    auto opened = inputs.open(index, received);
    ASSERT_NE(opened, nullptr);
    opened->start();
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

TEST(AlsaMidiInputs, WithoutASequencerThereAreNoDevices) {
  if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has a sequencer";
  AlsaMidiInputs inputs;
  EXPECT_FALSE(inputs.available());
  EXPECT_EQ(inputs.deviceCount(), 0);
  EXPECT_EQ(inputs.deviceName(0), "");
  Collector c;
  EXPECT_EQ(inputs.open(0, c), nullptr);
}

}  // namespace
}  // namespace Tindral::platform
