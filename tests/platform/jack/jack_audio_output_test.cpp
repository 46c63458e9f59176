// The JACK back end against a real server: it connects without starting one, plays at the
// server's rate and buffer size and follows a change of it, names and patches its ports,
// splits each block at its MIDI events' frames, allocates nothing in the process callback,
// and gets through the server going away (retrying until it is back, or falling back).
#include "platform/jack_audio_output.h"
#include "platform/midi_input.h"
#include "tests/platform/jack/jack_test_server.h"
#include "tests/support/counting_allocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace Tindral::platform {
namespace {

using test::JackTestClient;
using test::JackTestServer;
using test::waitFor;

// Keeps what the output called, without a lock or an allocation on the render thread: the
// render sizes and MIDI messages with the frame (counted from the first render) each came at.
class RecordingRenderer : public AudioRenderer {
 public:
  static constexpr size_t kMost = 1 << 16;

  void prepareToRender(int32_t rate, uint32_t maxFrames) override {
    preparedRate.store(rate);
    preparedFrames.store(maxFrames);
    prepares.fetch_add(1);
  }
  void render(float* left, float* right, uint32_t frames) override {
    if (watchFrom > 0 && renders.load() == watchFrom) {
      watch = new test::AllocationWatch;
      ::operator delete(::operator new(16));  // planted: proves the watch sees this thread
    }
    for (uint32_t i = 0; i < frames; ++i) left[i] = right[i] = 0.25f;
    const size_t n = renders.fetch_add(1);
    if (n < kMost) sizes[n] = frames;
    if (frames > preparedFrames.load()) tooLong.store(true);
    framesRendered.fetch_add(frames);
    if (watch && n + 1 == watchFrom + 200) {
      watchedAllocations.store(watch->allocations());
      watchedLocks.store(watch->locks());
      delete watch;
      watch = nullptr;
      watched.store(true);
    }
  }
  void outputStateChanged(OutputState state, int32_t rate) override {
    std::lock_guard<std::mutex> lock(stateLock);
    states.push_back({state, rate});
  }
  void outputOpened(const OutputInfo& info) override {
    std::lock_guard<std::mutex> lock(stateLock);
    lastInfo = info;
  }
  void renderMidiMessage(uint32_t word) override {
    const size_t n = midiCount.fetch_add(1);
    if (n < kMost) midi[n] = {word, framesRendered.load()};
  }

  size_t stateCount() {
    std::lock_guard<std::mutex> lock(stateLock);
    return states.size();
  }
  OutputState lastState() {
    std::lock_guard<std::mutex> lock(stateLock);
    return states.empty() ? OutputState::kNoDevice : states.back().state;
  }

  struct State {
    OutputState state;
    int32_t rate;
  };
  struct Midi {
    uint32_t word;
    uint64_t frame;
  };
  std::atomic<int32_t> preparedRate{0};
  std::atomic<uint32_t> preparedFrames{0};
  std::atomic<int> prepares{0};
  std::atomic<size_t> renders{0};
  std::atomic<uint64_t> framesRendered{0};
  std::atomic<bool> tooLong{false};
  std::array<uint32_t, kMost> sizes{};
  std::atomic<size_t> midiCount{0};
  std::array<Midi, kMost> midi{};
  size_t watchFrom = 0;  // 0: no allocation watch
  test::AllocationWatch* watch = nullptr;
  std::atomic<bool> watched{false};
  std::atomic<int64_t> watchedAllocations{-1};
  std::atomic<int64_t> watchedLocks{-1};
  std::mutex stateLock;
  std::vector<State> states;
  OutputInfo lastInfo;
};

bool connected(jack_client_t* client, const char* a, const char* b) {
  jack_port_t* port = jack_port_by_name(client, a);
  return port && jack_port_connected_to(port, b);
}

class JackOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!JackLibraryPresent()) GTEST_SKIP() << "libjack cannot be loaded";
    if (!server.start()) GTEST_SKIP() << "jackd (Debian's jackd2) does not start here";
  }
  static bool JackLibraryPresent() {
    std::string why;
    return JackAudioOutput::serverAnswers(&why) || why.find("not installed") == std::string::npos;
  }
  JackTestServer server;
};

TEST_F(JackOutput, PlaysAtTheServersRateAndBufferPatchedToThePlaybackPortsAndFollowsABufferChange) {
  RecordingRenderer renderer;
  JackAudioOutput output;
  ASSERT_TRUE(output.start(renderer));
  ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > 20; }, 5000));
  EXPECT_EQ(renderer.preparedRate.load(), 48000);
  EXPECT_EQ(renderer.preparedFrames.load(), 256u);
  EXPECT_EQ(renderer.lastState(), OutputState::kPlaying);
  {
    std::lock_guard<std::mutex> lock(renderer.stateLock);
    EXPECT_EQ(renderer.lastInfo.backEnd, "JACK");
    EXPECT_EQ(renderer.lastInfo.bufferFrames, 256u);
    EXPECT_GE(renderer.lastInfo.latencyFrames, 256u);
  }
  JackTestClient tester;
  ASSERT_TRUE(tester.ok());
  EXPECT_TRUE(connected(tester.client(), "Tindral:out_L", "system:playback_1"));
  EXPECT_TRUE(connected(tester.client(), "Tindral:out_R", "system:playback_2"));
  EXPECT_NE(jack_port_by_name(tester.client(), "Tindral:midi_in"), nullptr);

  // Block by block, the renderer fills exactly the server's buffer.
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(renderer.sizes[i], 256u);

  ASSERT_EQ(jack_set_buffer_size(tester.client(), 512), 0);
  ASSERT_TRUE(waitFor([&] { return renderer.preparedFrames.load() == 512; }, 5000));
  const size_t before = renderer.renders.load();
  ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > before + 10; }, 5000));
  EXPECT_EQ(renderer.sizes[renderer.renders.load() - 2], 512u);
  EXPECT_FALSE(renderer.tooLong.load());
  {
    std::lock_guard<std::mutex> lock(renderer.stateLock);
    EXPECT_EQ(renderer.lastInfo.bufferFrames, 512u);
  }
  output.stop();
  const size_t stopped = renderer.renders.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(renderer.renders.load(), stopped) << "rendering went on after stop()";
}

TEST_F(JackOutput, SplitsTheBlockAtEachMidiEventsFrameAndLeavesPatchingToTheUserOnRequest) {
  RecordingRenderer renderer;
  JackOptions unpatched;
  unpatched.connect = false;
  JackAudioOutput output(unpatched);
  ASSERT_TRUE(output.start(renderer));
  ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > 4; }, 5000));
  JackTestClient tester;
  ASSERT_TRUE(tester.ok());
  EXPECT_FALSE(connected(tester.client(), "Tindral:out_L", "system:playback_1"));
  ASSERT_TRUE(tester.patch());
  // A note-on at frame 100, a controller at 200, and a system message (no channel
  // message: not passed on) at 150.
  // Sent again only when a late cycle (a busy machine) may have lost them: the server then
  // runs a cycle without waiting for every client.
  for (int attempt = 0; attempt < 3 && renderer.midiCount.load() == 0; ++attempt) {
    const int xruns = tester.xruns();
    tester.send({{100, {0x90, 60, 100}}, {150, {0xF8, 0, 0}}, {200, {0xB1, 1, 64}}});
    ASSERT_TRUE(waitFor([&] { return tester.sent(); }, 30000)) << "the tester's port never came up connected";
    const uint64_t sentAt = tester.cycles();
    waitFor([&] { return renderer.midiCount.load() >= 2 || tester.cycles() > sentAt + 100; }, 30000);
    if (renderer.midiCount.load() == 0 && tester.xruns() == xruns) break;
  }
  ASSERT_GE(renderer.midiCount.load(), 2u);
  // Nothing else comes: Tindral renders a few more cycles without another message.
  const size_t renders = renderer.renders.load();
  ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > renders + 8; }, 30000));
  ASSERT_EQ(renderer.midiCount.load(), 2u);
  EXPECT_EQ(renderer.midi[0].word, midiWord(0x90, 60, 100));
  EXPECT_EQ(renderer.midi[1].word, midiWord(0xB1, 1, 64));
  EXPECT_EQ(renderer.midi[0].frame % 256, 100u);
  EXPECT_EQ(renderer.midi[1].frame - renderer.midi[0].frame, 100u);
}

// A keyboard that appears on the graph while Tindral plays (as a bridge of hardware MIDI
// ports registers them, physical) is connected too, unless the user patches.
TEST_F(JackOutput, AMidiPortThatAppearsLaterIsConnectedUnlessTheUserPatches) {
  for (const bool connect : {true, false}) {
    SCOPED_TRACE(connect ? "connecting" : "left to the user");
    RecordingRenderer renderer;
    JackOptions options;
    options.connect = connect;
    JackAudioOutput output(options);
    ASSERT_TRUE(output.start(renderer));
    ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > 4; }, 5000));
    jack_status_t status{};
    jack_client_t* keyboard = jack_client_open("late_keyboard", JackNoStartServer, &status);
    ASSERT_NE(keyboard, nullptr);
    jack_port_t* keys = jack_port_register(keyboard, "capture", JACK_DEFAULT_MIDI_TYPE,
                                           JackPortIsOutput | JackPortIsPhysical | JackPortIsTerminal, 0);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(jack_activate(keyboard), 0);
    const auto isConnected = [&] { return connected(keyboard, "late_keyboard:capture", "Tindral:midi_in"); };
    if (connect) {
      EXPECT_TRUE(waitFor(isConnected, 5000));
    } else {
      // Nothing to wait for: ten of the output's supervising steps go by unconnected.
      EXPECT_FALSE(waitFor(isConnected, 10 * JackAudioOutput::kStepMs));
    }
    jack_client_close(keyboard);
    output.stop();
  }
}

TEST_F(JackOutput, TheProcessCallbackAllocatesNothingAndTakesNoLock) {
  RecordingRenderer renderer;
  renderer.watchFrom = 50;  // from the 50th block on, 200 blocks watched
  JackAudioOutput output;
  ASSERT_TRUE(output.start(renderer));
  JackTestClient tester;
  ASSERT_TRUE(tester.ok());
  ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > 10; }, 5000));
  ASSERT_TRUE(tester.patch());
  // MIDI flows while watched: the events' path is part of what is proven.
  for (int i = 0; i < 20 && !renderer.watched.load(); ++i) {
    tester.send({{10, {0x90, 60, 100}}, {20, {0x80, 60, 0}}});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(waitFor([&] { return renderer.watched.load(); }, 10000));
  EXPECT_EQ(renderer.watchedAllocations.load(), 1) << "one planted allocation, no other";
  if (test::kCountsMallocAndLocks) {
    EXPECT_EQ(renderer.watchedLocks.load(), 0);
  }
  EXPECT_GT(renderer.midiCount.load(), 0u);
}

TEST_F(JackOutput, AServerThatGoesAwayIsWaitedForAndPlayedOnOnceItIsBack) {
  RecordingRenderer renderer;
  JackAudioOutput output;
  ASSERT_TRUE(output.start(renderer));
  ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > 4; }, 5000));
  server.kill();
  ASSERT_TRUE(waitFor([&] { return renderer.lastState() == OutputState::kNoDevice; }, 5000));
  const int prepares = renderer.prepares.load();
  const size_t renders = renderer.renders.load();
  ASSERT_TRUE(server.start());
  const auto back = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > renders + 4; }, 5000));
  EXPECT_LT(std::chrono::steady_clock::now() - back, std::chrono::seconds(2));
  EXPECT_EQ(renderer.lastState(), OutputState::kPlaying);
  EXPECT_GT(renderer.prepares.load(), prepares);
}

// A server that hangs (stopped here) blocks every libjack call, the closing of the client
// too: stop() still returns in time, and from then on nothing reaches the renderer, neither
// from the thread left behind nor from the process callback of the client it never closed,
// also once the server runs again and after the output itself is gone.
TEST_F(JackOutput, StopReturnsInTimeFromAHungServerAndNothingReachesTheRendererAfter) {
  RecordingRenderer renderer;
  auto output = std::make_unique<JackAudioOutput>();
  ASSERT_TRUE(output->start(renderer));
  ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > 4; }, 5000));
  server.pause();
  const auto before = std::chrono::steady_clock::now();
  output->stop();
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, std::chrono::milliseconds(JackAudioOutput::kStopWaitMs + 1000));
  const size_t renders = renderer.renders.load();
  const int prepares = renderer.prepares.load();
  const size_t states = renderer.stateCount();
  output.reset();
  server.resume();
  // The server plays on for a while: the client left open gets its cycles, and the thread
  // left behind gets its answers and closes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(renderer.renders.load(), renders) << "rendered after stop()";
  EXPECT_EQ(renderer.prepares.load(), prepares);
  EXPECT_EQ(renderer.stateCount(), states);
  // The server is still usable: another output plays on it.
  JackAudioOutput again;
  ASSERT_TRUE(again.start(renderer));
  EXPECT_TRUE(waitFor([&] { return renderer.renders.load() > renders + 4; }, 5000));
  again.stop();
}

// A stand-in for the ALSA output the program falls back to.
class CountingOutput : public AudioOutput {
 public:
  explicit CountingOutput(std::atomic<int>& starts) : starts_(starts) {}
  bool start(AudioRenderer&) override {
    starts_.fetch_add(1);
    return true;
  }
  void stop() override {}

 private:
  std::atomic<int>& starts_;
};

TEST_F(JackOutput, InAutoModeAServerThatGoesAwayHandsTheSoundToTheFallback) {
  RecordingRenderer renderer;
  std::atomic<int> fallbackStarts{0};
  JackOptions options;
  options.fallback = [&] { return std::make_unique<CountingOutput>(fallbackStarts); };
  JackAudioOutput output(options);
  ASSERT_TRUE(output.start(renderer));
  ASSERT_TRUE(waitFor([&] { return renderer.renders.load() > 4; }, 5000));
  EXPECT_EQ(fallbackStarts.load(), 0);
  server.kill();
  ASSERT_TRUE(waitFor([&] { return output.fellBack(); }, 10000));
  EXPECT_EQ(fallbackStarts.load(), 1);
  output.stop();
}

TEST(JackOutputWithoutServer, NeverStartsOneAndSaysThereIsNoDevice) {
  JackTestServer unstarted;  // a name no server has
  std::string why;
  EXPECT_FALSE(JackAudioOutput::serverAnswers(&why));
  EXPECT_FALSE(why.empty());
  RecordingRenderer renderer;
  JackAudioOutput output;
  if (!output.start(renderer)) GTEST_SKIP() << why;
  ASSERT_TRUE(waitFor([&] { return renderer.stateCount() > 0; }, 5000));
  EXPECT_EQ(renderer.lastState(), OutputState::kNoDevice);
  EXPECT_EQ(renderer.renders.load(), 0u);
  output.stop();
  EXPECT_FALSE(JackAudioOutput::serverAnswers()) << "a server was started";
}

TEST(JackMidiBytes, OnlyWholeChannelMessagesBecomeWords) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t word;
  };
  const Case cases[] = {
      {{0x90, 60, 100}, midiWord(0x90, 60, 100)},
      {{0x8F, 60, 0}, midiWord(0x8F, 60, 0)},
      {{0xC3, 5}, midiWord(0xC3, 5, 0)},
      {{0xE0, 0x7F, 0x7F}, midiWord(0xE0, 0x7F, 0x7F)},
      {{0x90, 60}, 0},
      {{0x3C, 60, 100}, 0},
      {{0xF0, 0x7E, 0xF7}, 0},
      {{0xF8}, 0},
      {{}, 0},
      {{0x90, 0xBC, 0xE4}, midiWord(0x90, 0x3C, 0x64)},
  };
  for (const Case& c : cases) EXPECT_EQ(midiWordOfBytes(c.bytes.data(), c.bytes.size()), c.word);
}

}  // namespace
}  // namespace Tindral::platform
