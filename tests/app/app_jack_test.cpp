// The App on a JACK server: notes played into "Tindral:midi_in" by a test client sound at
// their frames, sample for sample as the engine renders them offline with the same history
// and block split, and the status line says what plays.
#include "app/app.h"
#include "engine/engine.h"
#include "engine/flush_denormals.h"
#include "platform/jack_audio_output.h"
#include "tests/platform/jack/jack_test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Tindral {
namespace {

using test::JackTestClient;
using test::JackTestServer;
using test::waitFor;

// Between the output and the App: counts the frames rendered before the first MIDI
// message, which is the engine's history the reference needs (its free-running sweeps),
// and, once given a client to read the server's clock with, keeps the frame time and the
// left channel of each cycle Tindral rendered from the note cycle on (each cycle is one
// buffer of frames, in one or more pieces).
class HistoryCounter : public platform::AudioRenderer {
 public:
  static constexpr uint32_t kMostCycles = 4096;
  static constexpr uint32_t kBufferFrames = 256;  // the test server's

  explicit HistoryCounter(App& app) : app_(app), played_(size_t{kMostCycles} * kBufferFrames) {}
  void setClock(jack_client_t* client) { clock_.store(client); }
  void prepareToRender(int32_t rate, uint32_t frames) override { app_.prepareToRender(rate, frames); }
  void render(float* left, float* right, uint32_t frames) override {
    if (!heardMidi_.load()) framesBefore_.fetch_add(frames);
    app_.render(left, right, frames);
    const uint64_t at = rendered_ % kBufferFrames;
    if (at + frames <= kBufferFrames)
      std::copy(left, left + frames, current_.begin() + static_cast<long>(at));
    // Kept at the last piece of each cycle, which for the note cycle comes after its MIDI.
    rendered_ += frames;
    if (rendered_ % kBufferFrames != 0 || !heardMidi_.load()) return;
    jack_client_t* clock = clock_.load();
    const uint32_t n = cycles_.load();
    if (!clock || n == kMostCycles) return;
    cycleTimes_[n] = jack_last_frame_time(clock);
    std::copy(current_.begin(), current_.end(), played_.begin() + static_cast<long>(n) * kBufferFrames);
    cycles_.store(n + 1);
  }
  void outputStateChanged(platform::OutputState state, int32_t rate) override {
    app_.outputStateChanged(state, rate);
  }
  void outputOpened(const platform::OutputInfo& info) override { app_.outputOpened(info); }
  void renderMidiMessage(uint32_t word) override {
    heardMidi_.store(true);
    app_.renderMidiMessage(word);
  }
  uint64_t framesBefore() const { return framesBefore_.load(); }
  uint32_t cycles() const { return cycles_.load(); }
  jack_nframes_t cycleTime(uint32_t i) const { return cycleTimes_[i]; }
  const float* played(uint32_t i) const { return played_.data() + size_t{i} * kBufferFrames; }

 private:
  App& app_;
  std::atomic<bool> heardMidi_{false};
  std::atomic<uint64_t> framesBefore_{0};
  std::atomic<jack_client_t*> clock_{nullptr};
  std::array<jack_nframes_t, kMostCycles> cycleTimes_{};
  std::atomic<uint32_t> cycles_{0};
  uint64_t rendered_ = 0;                       // the render thread
  std::array<float, kBufferFrames> current_{};  // the render thread
  std::vector<float> played_;
};

// Which of Tindral's blocks (counted from the note cycle) each captured block is, by the
// server's frame time of the cycle each was taken in; -1 where Tindral rendered nothing in
// that cycle. On a busy machine the server may run a cycle without a client that is late:
// the capturer then takes Tindral's previous block again, or misses one.
std::vector<int> blocksCaptured(const HistoryCounter& counter, const JackTestClient& capturer,
                                uint32_t blocks) {
  std::vector<int> blockOf(blocks, -1);
  uint32_t next = 0;
  for (uint32_t i = 0; i < blocks && i < capturer.capturedCycles(); ++i) {
    const jack_nframes_t when = capturer.cycleTimes()[i];
    uint32_t j = next;
    while (j < counter.cycles() && counter.cycleTime(j) != when) ++j;
    if (j == counter.cycles()) {
      std::printf("captured block %u (cycle at frame %u): not rendered by Tindral\n", i, when);
      continue;
    }
    if (j != next)
      std::printf("captured block %u: Tindral's %u, after %u blocks not captured\n", i, j, j - next);
    blockOf[i] = static_cast<int>(j);
    next = j + 1;
  }
  return blockOf;
}

// The engine offline, as the App's: `idleFrames` of idle blocks, then the note cycle split
// at each event's frame, then whole blocks.
std::vector<float> reference(uint64_t idleFrames, uint32_t blocks, uint32_t blockFrames,
                             const std::vector<std::pair<uint32_t, std::array<uint8_t, 3>>>& events) {
  ScopedFlushDenormals flush;
  Engine engine;
  engine.setSampleRate(48000);
  std::vector<float> left(blockFrames), right(blockFrames), out;
  for (; idleFrames >= blockFrames; idleFrames -= blockFrames)
    engine.render(left.data(), right.data(), static_cast<int32_t>(blockFrames));
  for (uint32_t b = 0; b < blocks; ++b) {
    uint32_t done = 0;
    for (const auto& [frame, bytes] : events) {
      if (b != 0) break;
      if (frame > done)
        engine.render(left.data() + done, right.data() + done, static_cast<int32_t>(frame - done));
      done = frame;
      if ((bytes[0] & 0xF0) == 0x90)
        engine.noteOn(bytes[1], static_cast<float>(bytes[2]) * 0.007874016f, -1);
      else
        engine.noteOff(bytes[1], -1);
    }
    engine.render(left.data() + done, right.data() + done, static_cast<int32_t>(blockFrames - done));
    out.insert(out.end(), left.begin(), left.end());
  }
  return out;
}

// One run: a fresh App on the server, the notes sent, the sound captured and compared block
// by block with the block Tindral rendered in the same cycle. False when a late cycle (a
// busy machine) lost the note cycle or most of the take, which then says too little.
bool playAndCompare(bool lastTry) {
  platform::JackOptions unpatched;
  unpatched.connect = false;
  platform::JackAudioOutput output(unpatched);
  App app(output);
  HistoryCounter counter(app);
  EXPECT_TRUE(output.start(counter));
  EXPECT_TRUE(waitFor([&] { return app.hasSoundDevice(); }, 5000));
  EXPECT_TRUE(app.statusText().find("JACK 48.0 kHz, 256 frames, ") != std::string::npos) << app.statusText();

  JackTestClient sender("sender");
  JackTestClient capturer("capturer", &sender);
  EXPECT_TRUE(sender.ok() && capturer.ok());
  EXPECT_TRUE(sender.patchMidi() && capturer.patchAudio());
  counter.setClock(capturer.client());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the engine idles meanwhile
  const std::vector<std::pair<uint32_t, std::array<uint8_t, 3>>> events = {
      {37, {0x90, 60, 100}}, {100, {0x90, 67, 80}}, {200, {0x80, 60, 0}}};
  std::vector<JackTestClient::Event> sent;
  for (const auto& [frame, bytes] : events) sent.push_back({frame, bytes});
  sender.send(sent);
  constexpr uint32_t kBlocks = 40;
  EXPECT_TRUE(waitFor([&] { return capturer.capturedFrames() >= kBlocks * 256; }, 10000));
  output.stop();
  // Compared where both took the same cycle: the server's late-cycle notice cannot say
  // which cycles were lost, and may come too late besides.
  const std::vector<int> blockOf = blocksCaptured(counter, capturer, kBlocks);
  const auto compared =
      static_cast<uint32_t>(std::count_if(blockOf.begin(), blockOf.end(), [](int j) { return j >= 0; }));
  // A block that reached the capturer other than Tindral wrote it in that cycle (seen on a
  // busy machine, in the note cycle: the capturer read the port in a cycle the server ran
  // out of order) says nothing of Tindral either; one that Tindral itself writes wrongly
  // shows in every take, and the last one is compared whatever came through.
  uint32_t garbled = 0;
  for (uint32_t i = 0; i < kBlocks; ++i)
    if (blockOf[i] >= 0 && !std::equal(capturer.captured().begin() + static_cast<long>(i) * 256,
                                       capturer.captured().begin() + static_cast<long>(i + 1) * 256,
                                       counter.played(static_cast<uint32_t>(blockOf[i]))))
      ++garbled;
  if ((blockOf[0] != 0 || compared < kBlocks / 2 || garbled > 0) && !lastTry) {
    std::printf("take repeated: %u of %u blocks compared, the note cycle %s, %u not as Tindral wrote them\n",
                compared, kBlocks, blockOf[0] == 0 ? "among them" : "not", garbled);
    return false;
  }
  EXPECT_EQ(blockOf[0], 0) << "every take lost the note cycle";
  EXPECT_GE(compared, kBlocks / 2) << "every take lost most of its cycles";

  EXPECT_EQ((counter.framesBefore() - events[0].first) % 256, 0u) << "whole blocks before the note cycle";
  const int lastBlock = *std::max_element(blockOf.begin(), blockOf.end());
  const std::vector<float> expected =
      reference(counter.framesBefore() - events[0].first, static_cast<uint32_t>(std::max(lastBlock, 0) + 1),
                256, events);
  const std::vector<float>& got = capturer.captured();
  const auto firstSound = static_cast<size_t>(
      std::find_if(expected.begin(), expected.end(), [](float x) { return x != 0.0f; }) - expected.begin());
  EXPECT_LT(firstSound, expected.size()) << "the reference is silent";
  EXPECT_GE(firstSound, 37u);
  size_t differing = 0;
  size_t firstDifference = SIZE_MAX;
  float largest = 0;
  for (uint32_t i = 0; i < kBlocks; ++i) {
    if (blockOf[i] < 0) continue;
    const float* take = got.data() + size_t{i} * 256;
    const float* want = expected.data() + static_cast<size_t>(blockOf[i]) * 256;
    for (size_t k = 0; k < 256; ++k)
      if (take[k] != want[k]) {
        ++differing;
        firstDifference = std::min(firstDifference, size_t{i} * 256 + k);
        largest = std::max(largest, std::abs(take[k] - want[k]));
      }
  }
  EXPECT_EQ(differing, 0u) << "first sound at " << firstSound << ", first difference at captured frame "
                           << firstDifference << ", largest " << largest << ", " << compared
                           << " blocks compared";
  return true;
}

TEST(AppOnJack, NotesFromAJackClientSoundAtTheirFramesAsTheEngineRendersThem) {
  JackTestServer server;
  if (!server.start()) GTEST_SKIP() << "jackd (Debian's jackd2) does not start here";
  constexpr int kTries = 6;
  for (int attempt = 1; attempt <= kTries; ++attempt)
    if (playAndCompare(attempt == kTries)) return;
}

}  // namespace
}  // namespace Tindral
