// The device loop with the App as its renderer, through the scripted device, one opening
// at a time on the test's thread: status texts, the formats and channel layouts, full
// buffers, event batches, a take past ten minutes, failures.
#include "app/app.h"
#include "app/status_text.h"
#include "platform/sample_writer.h"
#include "tests/support/scripted_audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace Tindral {
namespace {

using platform::SampleFormat;
using platform::toInt16Sample;
using platform::toInt24Sample;
using platform::toInt32Sample;
using platform::writeInterleaved;
using test::ScriptedAudioOutput;
using test::ScriptedAudioStream;

// The MIDI half of the status text when no input was found; SetUp puts the App in that state, so
// the tests can compare whole status lines.
constexpr const char* kNoMidi = "no MIDI keyboard (use the keys)";

// playOpening runs the device loop and the hooks on the calling thread, so tests share plain
// variables with their hooks and read them once it returns, without locks.
class AudioLoop : public ::testing::Test {
 protected:
  // An empty list of inputs keeps the status text the same on every machine, whatever keyboards
  // are plugged in.
  void SetUp() override {
    test::TestMidiInputs none({});
    app.openMidiInputs(none);
  }
  // Runs the loop on this thread with one scripted device until `stopAfter` blocks.
  void play(const ScriptedAudioOutput::Device& device, int stopAfter,
            std::function<void(ScriptedAudioStream&)> each = nullptr) {
    output.addDevice(device);
    // The hook runs at each wake before that wake's block is rendered, so s.blocks counts finished
    // blocks: it is 0 at the first wake, and block 1 can be read at the second. stopAfter and each
    // are captured by value, so the hook does not depend on this call's parameters staying alive.
    output.setWakeHook([&, stopAfter, each](ScriptedAudioStream& s) {
      // Runs before the stop check, so the test's own hook still sees the last block.
      if (each) each(s);
      if (s.blocks >= stopAfter) output.requestStop();
    });
    played = output.playOpening(app);
  }
  // A held note at full volume, so blocks carry sound.
  void holdNote() { holdWideNote(app); }
  // Eight spread unison copies make left and right differ.
  static void holdWideNote(App& target) {
    // These values must be set before the note-on below: events are applied in the order posted,
    // so the note starts with the spread already in place.
    target.setParameter(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
    target.setParameter(ParamId::OscAUnison, toPlain(paramSpec(ParamId::OscAUnison), 1.0));
    target.setParameter(ParamId::OscADetune, toPlain(paramSpec(ParamId::OscADetune), 0.5));
    target.setParameter(ParamId::OscAStereo, toPlain(paramSpec(ParamId::OscAStereo), 1.0));
    target.noteOn(57, 1.0f);
  }

  // Declared before app, which is constructed with a reference to it and, as members are destroyed
  // in reverse order, is also destroyed before it.
  ScriptedAudioOutput output;
  App app{output};
  // What the last play() returned from playOpening: true if the opening got as far as playing,
  // even when it then failed.
  bool played = false;
};

TEST_F(AudioLoop, FloatStereoAt48kHzPlaysTheEngineUnchanged) {
  holdNote();
  std::vector<float> heard;
  play({{48000, 2, SampleFormat::kFloat32}, 256}, 3, [&](ScriptedAudioStream& s) {
    // The status is read here, while the stream is open. Only block 2 is collected, so heard ends
    // with exactly one block of 256 left samples.
    if (s.blocks == 2) {
      EXPECT_EQ(app.statusText(), soundStatusText(kNoMidi, 48000));
      // Spells the text out, because a comparison with soundStatusText alone would pass whatever
      // that function returned.
      EXPECT_EQ(app.statusText(), std::string(kNoMidi) + "  \xC2\xB7  sound: 48.0 kHz");
      for (uint32_t i = 0; i < s.lastFrames; ++i) heard.push_back(static_cast<float>(s.sample(i, 0)));
    }
  });
  EXPECT_TRUE(played);
  EXPECT_EQ(app.sampleRate(), 48000);
  ASSERT_EQ(heard.size(), 256u);
  float peak = 0;
  for (float v : heard) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.01f);
}

TEST_F(AudioLoop, At44100TheEngineRunsAt44100) {
  // The same note at two rates differs; at 44.1 kHz it matches an engine set to 44.1 kHz.
  app.setParameter(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
  // Posted before any device is open, so the event waits in the queue and takes effect ahead of
  // the first frame, just as the reference engine's note does.
  app.noteOn(57, 1.0f);
  std::vector<float> heard;
  play({{44100, 2, SampleFormat::kFloat32}, 128}, 1, [&](ScriptedAudioStream& s) {
    if (s.blocks == 1)
      for (uint32_t i = 0; i < s.lastFrames; ++i) heard.push_back(static_cast<float>(s.sample(i, 0)));
  });
  EXPECT_EQ(app.statusText(), soundStatusText(kNoMidi, 44100));
  EXPECT_EQ(app.sampleRate(), 44100);

  // The reference gets rate, volume and note in the same order and renders the same 128 frames in
  // one call, which is what allows an exact comparison of floats instead of a tolerance.
  Engine reference;
  reference.setSampleRate(44100);
  reference.setParam(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
  reference.noteOn(57, 1.0f, -1);
  std::vector<float> l(128), r(128);
  reference.render(l.data(), r.data(), 128);
  ASSERT_EQ(heard.size(), 128u);
  for (size_t i = 0; i < 128; ++i) ASSERT_EQ(heard[i], l[i]) << i;
}

TEST_F(AudioLoop, MonoFoldsBothChannelsAndSixChannelsCarrySilenceBeyondTwo) {
  holdNote();
  std::vector<double> mono;
  play({{48000, 1, SampleFormat::kFloat32}, 64}, 1, [&](ScriptedAudioStream& s) {
    if (s.blocks == 1)
      for (uint32_t i = 0; i < s.lastFrames; ++i) mono.push_back(s.sample(i, 0));
  });
  // A second App, because the fixture's has already played 64 frames; both must start the same
  // note from its first frame for the two takes to match frame by frame.
  App six(output);
  test::TestMidiInputs none({});
  six.openMidiInputs(none);
  holdWideNote(six);
  output.addDevice({{48000, 6, SampleFormat::kFloat32}, 64});
  std::vector<std::array<double, 6>> frames;
  // Replaces the hook that play() installed, which would otherwise go on collecting into mono.
  output.setWakeHook([&](ScriptedAudioStream& s) {
    if (s.blocks == 1) {
      for (uint32_t i = 0; i < s.lastFrames; ++i) {
        std::array<double, 6> f{};
        for (int c = 0; c < 6; ++c) f[static_cast<size_t>(c)] = s.sample(i, c);
        frames.push_back(f);
      }
      output.requestStop();
    }
  });
  output.playOpening(six);
  ASSERT_EQ(mono.size(), 64u);
  ASSERT_EQ(frames.size(), 64u);
  // If left and right were equal, a writer that copied just one channel to mono would pass the
  // check below, so the test also demands a real difference.
  bool stereoDiffers = false;
  for (size_t i = 0; i < 64; ++i) {
    const double l = frames[i][0], r = frames[i][1];
    if (l != r) stereoDiffers = true;
    // The fold is the average of both channels, worked out in float as the expected value must
    // round the same way: 0.5 and 0.25 give 0.375.
    EXPECT_EQ(mono[i], static_cast<double>((static_cast<float>(l) + static_cast<float>(r)) * 0.5f)) << i;
    for (size_t c = 2; c < 6; ++c) EXPECT_EQ(frames[i][c], 0.0) << i << " " << c;
  }
  EXPECT_TRUE(stereoDiffers) << "the unison spread should make left and right differ";
}

// The scale is the largest positive value on both sides, so -1.0 gives -32767 and not -32768.
// Input beyond full scale is clamped first: 1.5 gives the same result as 1.0.
TEST(SampleWriter, IntegerConversionsClampAndRoundHalfAwayFromZero) {
  EXPECT_EQ(toInt16Sample(1.5f), 32767);
  EXPECT_EQ(toInt16Sample(-2.0f), -32767);
  EXPECT_EQ(toInt16Sample(0.5f), 16384);  // 16383.5
  EXPECT_EQ(toInt16Sample(-0.5f), -16384);
  EXPECT_EQ(toInt16Sample(0.0f), 0);
  EXPECT_EQ(toInt24Sample(1.0f), 8388607);
  EXPECT_EQ(toInt24Sample(-1.0f), -8388607);
  // A float cannot hold 2147483647; the nearest one is 2147483648, which overflows int32_t. The
  // scaling therefore needs a wider type to reach this value.
  EXPECT_EQ(toInt32Sample(1.0f), 2147483647);
  EXPECT_EQ(toInt32Sample(-3.0f), -2147483647);
  EXPECT_EQ(toInt32Sample(0.5f), 1073741824);  // 1073741823.5
  // NaN compares false with both clamp limits, and converting it to an integer is undefined, so it
  // needs its own path to silence.
  EXPECT_EQ(toInt16Sample(NAN), 0);

  const float left[] = {1.0f, -1.0f};
  const float right[] = {0.5f, 2.0f};
  unsigned char bytes[12] = {};
  writeInterleaved(left, right, 2, 2, SampleFormat::kInt24Packed, bytes);
  // Samples go left, right, left, right, three bytes each, lowest byte first. 0.5 scales to
  // 4194303.5 and rounds to 0x400000, stored as 00 00 40; -1.0 is -8388607, or 0x800001, stored as
  // 01 00 80; 2.0 clamps to 0x7FFFFF.
  const unsigned char expected[12] = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0x7F};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;

  int16_t words[4] = {};
  writeInterleaved(left, right, 2, 2, SampleFormat::kInt16, words);
  EXPECT_EQ(words[0], 32767);
  EXPECT_EQ(words[1], 16384);
  EXPECT_EQ(words[2], -32767);
  EXPECT_EQ(words[3], 32767);

  unsigned char untouched[16];
  // A fill that silence would not produce, so even a writer that merely zeroed the buffer would be
  // noticed.
  std::fill(std::begin(untouched), std::end(untouched), 0xAB);
  writeInterleaved(left, right, 2, 2, SampleFormat::kOther, untouched);
  for (unsigned char b : untouched) EXPECT_EQ(b, 0xAB);
}

TEST_F(AudioLoop, IntegerDevicesGetTheConvertedEngineOutput) {
  for (SampleFormat format : {SampleFormat::kInt16, SampleFormat::kInt24Packed, SampleFormat::kInt32}) {
    // A new App for each format, so its note starts at frame 0 like that of the new reference
    // engine.
    App each(output);
    each.setParameter(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
    each.noteOn(57, 1.0f);
    Engine reference;
    reference.setSampleRate(48000);
    reference.setParam(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
    reference.noteOn(57, 1.0f, -1);
    std::vector<float> l(32), r(32);
    reference.render(l.data(), r.data(), 32);
    output.addDevice({{48000, 2, format}, 32});
    int checked = 0;
    output.setWakeHook([&](ScriptedAudioStream& s) {
      if (s.blocks != 1) return;
      for (uint32_t i = 0; i < 32; ++i) {
        // sample() hands back a double, which holds every 32-bit integer exactly, so even the
        // kInt32 comparison loses nothing.
        const double want0 = format == SampleFormat::kInt16         ? toInt16Sample(l[i])
                             : format == SampleFormat::kInt24Packed ? toInt24Sample(l[i])
                                                                    : toInt32Sample(l[i]);
        const double want1 = format == SampleFormat::kInt16         ? toInt16Sample(r[i])
                             : format == SampleFormat::kInt24Packed ? toInt24Sample(r[i])
                                                                    : toInt32Sample(r[i]);
        EXPECT_EQ(s.sample(i, 0), want0);
        EXPECT_EQ(s.sample(i, 1), want1);
        ++checked;
      }
      output.requestStop();
    });
    output.playOpening(each);
    // The comparisons sit inside the hook and would pass unnoticed if no block were ever played;
    // the count shows that all 32 frames were compared.
    EXPECT_EQ(checked, 32) << static_cast<int>(format);
  }
}

TEST_F(AudioLoop, AFullBufferRendersNothingAndConsumesNoEvents) {
  int wakes = 0;
  play({{48000, 2, SampleFormat::kFloat32}, 128}, 1, [&](ScriptedAudioStream& s) {
    ++wakes;
    if (wakes == 1) {
      s.freeFrames = 0;  // still full: nothing to do at this wake
      app.noteOn(60, 1.0f);
    } else if (wakes == 2) {
      EXPECT_EQ(s.blocks, 0);
      EXPECT_EQ(app.pendingEventCount(), 1u) << "the full buffer's wake must leave the events queued";
      s.freeFrames = 100;
    }
  });
  // Wake 1 finds the buffer full, wake 2 frees 100 frames and lets a block render, and wake 3 sees
  // s.blocks at 1 and stops.
  EXPECT_EQ(wakes, 3);
  EXPECT_EQ(app.pendingEventCount(), 0u);
}

TEST_F(AudioLoop, EventsQueuedWithoutADeviceAreAppliedInOrderBeforeTheFirstBlock) {
  // A reset before the note lets it sound; after it, it silences it: only the order in
  // which the events were queued tells the two apart.
  const auto firstBlockPeak = [&](App& target, bool resetFirst) {
    // An opening without a device fails at once, which leaves the App with nothing to drain its
    // queue while the events below are posted.
    output.addNoDevice();
    EXPECT_FALSE(output.playOpening(target));
    target.setParameter(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
    if (resetFirst) target.allNotesOff();
    target.noteOn(57, 1.0f);
    if (!resetFirst) target.allNotesOff();
    output.addDevice({{48000, 2, SampleFormat::kFloat32}, 1024});
    // Stays -1 if the hook never sees a first block, so that case cannot pass for the silence of 0
    // expected below.
    float peak = -1;
    output.setWakeHook([&](ScriptedAudioStream& s) {
      if (s.blocks == 1) {
        peak = 0;
        for (uint32_t i = 0; i < s.lastFrames; ++i) peak = std::max(peak, std::fabs(float(s.sample(i, 0))));
        output.requestStop();
      }
    });
    output.playOpening(target);
    EXPECT_EQ(target.pendingEventCount(), 0u);
    return peak;
  };
  EXPECT_GT(firstBlockPeak(app, true), 0.01f);
  // A new App, since the first one still has a note sounding from the run before.
  App other(output);
  EXPECT_EQ(firstBlockPeak(other, false), 0.0f);
}

// A take used to stop growing at ten minutes without a word; now it runs as long as the
// disk allows and every frame played is saved.
TEST_F(AudioLoop, ATakeGoesOnPastTenMinutesAndKeepsEveryFrame) {
  // 4 kHz keeps eleven minutes (2,640,000 frames) small; blocks of 4096 frames.
  constexpr int32_t kRate = 4000;
  constexpr uint64_t kTenMinutes = uint64_t{kRate} * 600;
  // 2,640,000 / 4096 rounds down to 644 blocks, or 2,637,824 frames, which clears the 2,600,000
  // checked below.
  constexpr int kBlocks = static_cast<int>(uint64_t{kRate} * 660 / 4096);
  char folder[] = "/tmp/tindral-long-take-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  app.samplesFolder = folder;
  holdNote();
  output.addDevice({{kRate, 2, SampleFormat::kFloat32}, 4096});
  output.setWakeHook([&](ScriptedAudioStream& s) {
    // This is a toggle, so it must run once only: s.blocks is 0 at just the first wake, because
    // the device has room for a block there.
    if (s.blocks == 0) app.toggleRecording();  // at the stream's rate, as the button would
    if (s.blocks >= kBlocks) output.requestStop();
    // A device that waits for the take's writer, so a busy machine cannot make the ring
    // overflow (that case has its own test): every block finds it empty.
    for (int wait = 0; wait < 5000 && app.takeFramesWaiting() > 0; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  output.playOpening(app);
  // Read before stopRecording, after which the recording time is back at 0.
  const uint64_t frames = app.recordedFrames();
  EXPECT_GT(frames, kTenMinutes + uint64_t{kRate} * 50);
  EXPECT_NEAR(app.recordingSeconds(), static_cast<double>(frames) / kRate, 1e-9);
  const std::string message = app.stopRecording();
  ASSERT_TRUE(message.starts_with("Saved Tindral Tindral ")) << message;  // no controller: "Tindral"
  EXPECT_EQ(message.find("lost"), std::string::npos) << message;
  // Drops the six characters of "Saved " to leave the file's name.
  const std::filesystem::path saved = std::filesystem::path(folder) / message.substr(6);
  // The file may fall short of the frames counted by less than one second, 4000 frames, and the
  // next check allows it no excess.
  EXPECT_GT(std::filesystem::file_size(saved), 44 + (frames - kRate) * 6);
  EXPECT_LE(std::filesystem::file_size(saved), 44 + frames * 6);
  EXPECT_EQ(app.recordingSeconds(), 0.0);
  std::filesystem::remove_all(folder);
}

TEST_F(AudioLoop, AFailureWhilePlayingEndsTheOpeningAndReportsThatItPlayed) {
  // The limit of 1000 blocks is never reached: the failed query after block 2 ends the opening, so
  // played shows what a failure returns and not a requested stop.
  play({{48000, 2, SampleFormat::kFloat32}, 64}, 1000, [&](ScriptedAudioStream& s) {
    if (s.blocks == 2) s.failQuery = true;
  });
  EXPECT_TRUE(played);
  output.addDevice({{48000, 2, SampleFormat::kFloat32}, 64});
  // Fails at the first wake, before a block is finished, so this opening has nothing to report as
  // played.
  output.setWakeHook([&](ScriptedAudioStream& s) { s.failWindow = true; });
  EXPECT_FALSE(output.playOpening(app)) << "nothing played before the window failed";
}

TEST_F(AudioLoop, AnUnwritableFormatStillHandsOverTheWindow) {
  // The writer leaves such a buffer untouched, yet blocks must still be counted; otherwise the
  // stop after 2 would never come.
  play({{48000, 2, SampleFormat::kOther}, 64}, 2);
  EXPECT_TRUE(played);
}

}  // namespace
}  // namespace Tindral
