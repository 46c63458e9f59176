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
#include <vector>

namespace Tindral {
namespace {

using test::JackTestClient;
using test::JackTestServer;
using test::waitFor;

// Between the output and the App: counts the frames rendered before the first MIDI
// message, which is the engine's history the reference needs (its free-running sweeps).
class HistoryCounter : public platform::AudioRenderer {
 public:
  explicit HistoryCounter(App& app) : app_(app) {}
  void prepareToRender(int32_t rate, uint32_t frames) override { app_.prepareToRender(rate, frames); }
  void render(float* left, float* right, uint32_t frames) override {
    if (!heardMidi_.load()) framesBefore_.fetch_add(frames);
    app_.render(left, right, frames);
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

 private:
  App& app_;
  std::atomic<bool> heardMidi_{false};
  std::atomic<uint64_t> framesBefore_{0};
};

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

// One run: a fresh App on the server, the notes sent, the sound captured and compared.
// False when the server reported a late cycle meanwhile (a busy machine): what played
// then is lost, so the run says nothing.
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
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the engine idles meanwhile
  const std::vector<std::pair<uint32_t, std::array<uint8_t, 3>>> events = {
      {37, {0x90, 60, 100}}, {100, {0x90, 67, 80}}, {200, {0x80, 60, 0}}};
  std::vector<JackTestClient::Event> sent;
  for (const auto& [frame, bytes] : events) sent.push_back({frame, bytes});
  const int xrunsBefore = capturer.xruns() + sender.xruns();
  sender.send(sent);
  constexpr uint32_t kBlocks = 40;
  EXPECT_TRUE(waitFor([&] { return capturer.capturedFrames() >= kBlocks * 256; }, 10000));
  output.stop();
  if (capturer.xruns() + sender.xruns() != xrunsBefore && !lastTry) return false;

  EXPECT_EQ((counter.framesBefore() - events[0].first) % 256, 0u) << "whole blocks before the note cycle";
  const std::vector<float> expected =
      reference(counter.framesBefore() - events[0].first, kBlocks, 256, events);
  const std::vector<float>& got = capturer.captured();
  size_t firstSound = expected.size();
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != 0.0f) {
      firstSound = i;
      break;
    }
  EXPECT_LT(firstSound, expected.size()) << "the reference is silent";
  EXPECT_GE(firstSound, 37u);
  size_t differing = 0;
  size_t firstDifference = expected.size();
  float largest = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    if (got[i] != expected[i]) {
      ++differing;
      firstDifference = std::min(firstDifference, i);
      largest = std::max(largest, std::abs(got[i] - expected[i]));
    }
  EXPECT_EQ(differing, 0u) << "first sound at " << firstSound << ", first difference at " << firstDifference
                           << ", largest " << largest;
  return true;
}

TEST(AppOnJack, NotesFromAJackClientSoundAtTheirFramesAsTheEngineRendersThem) {
  JackTestServer server;
  if (!server.start()) GTEST_SKIP() << "jackd (Debian's jackd2) does not start here";
  constexpr int kTries = 4;
  for (int attempt = 1; attempt <= kTries; ++attempt)
    if (playAndCompare(attempt == kTries)) return;
}

}  // namespace
}  // namespace Tindral
