// The event queues between the window and MIDI threads and the render thread: order, wrap
// and a full queue; one order across both producers; a full queue that loses no note-off
// and no value; a producer stalled in the middle of a push that never holds up the render
// thread; and the role checks where they run.
#include "app/event_queue.h"
#include "app/app.h"
#include "tests/support/scripted_audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Tindral {
namespace {

using platform::midiWord;
using platform::SampleFormat;
using test::ScriptedAudioOutput;
using test::ScriptedAudioStream;
using Clock = std::chrono::steady_clock;

// --- The queue by itself

struct QueueCase {
  const char* what;
  size_t capacity;
  size_t roundedCapacity;
  std::vector<int> steps;  // +n: n pushes (numbered on from 0), -n: up to n pops
  std::vector<uint64_t> popped;
  int refused;
};

class QueueCases : public ::testing::TestWithParam<QueueCase> {};

TEST_P(QueueCases, KeepsOrderWrapsAndRefusesWhenFull) {
  const QueueCase& c = GetParam();
  EventQueue queue(c.capacity);
  EXPECT_EQ(queue.capacity(), c.roundedCapacity) << c.what;
  uint64_t next = 0;
  int refused = 0;
  std::vector<uint64_t> popped;
  for (int step : c.steps) {
    for (int i = 0; i < step; ++i)
      if (!queue.push({{kNoteOnEvent, static_cast<int32_t>(next), 0.5}, next++})) ++refused;
    for (int i = 0; i < -step; ++i) {
      const QueuedEvent* e = queue.front();
      if (!e) break;
      EXPECT_EQ(static_cast<uint64_t>(e->event.number), e->sequence) << c.what;
      popped.push_back(e->sequence);
      queue.pop();
    }
  }
  EXPECT_EQ(popped, c.popped) << c.what;
  EXPECT_EQ(refused, c.refused) << c.what;
  EXPECT_EQ(queue.size(), 0u) << c.what;
  EXPECT_EQ(queue.front(), nullptr) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, QueueCases,
    ::testing::Values(
        QueueCase{"in order", 4, 4, {3, -3}, {0, 1, 2}, 0},
        QueueCase{"full refuses the newest, keeps the rest", 4, 4, {6, -6}, {0, 1, 2, 3}, 2},
        QueueCase{"a pop makes room for one", 4, 4, {4, -1, 2, -5}, {0, 1, 2, 3, 4}, 1},
        QueueCase{"wraps round the ring", 4, 4, {3, -2, 3, -4, 3, -3}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
        QueueCase{"rounds up to a power of two", 5, 8, {9, -9}, {0, 1, 2, 3, 4, 5, 6, 7}, 1},
        QueueCase{"no capacity still holds one", 0, 1, {2, -2}, {0}, 1},
        QueueCase{"empty gives nothing", 4, 4, {-1}, {}, 0}));

TEST(EventQueue, ManyEventsCrossBetweenTwoThreadsWholeAndInOrder) {
  EventQueue queue(64);
  constexpr uint64_t kCount = 200000;
  std::thread producer([&] {
    for (uint64_t i = 0; i < kCount;) {
      const auto n = static_cast<int32_t>(i);
      if (queue.push({{kParameterEvent, n, static_cast<double>(i) * 0.5}, i})) ++i;
    }
  });
  uint64_t expected = 0;
  bool whole = true;
  while (expected < kCount) {
    const QueuedEvent* e = queue.front();
    if (!e) continue;
    whole = whole && e->sequence == expected && e->event.number == static_cast<int32_t>(expected) &&
            e->event.value == static_cast<double>(expected) * 0.5;
    queue.pop();
    ++expected;
  }
  producer.join();
  EXPECT_TRUE(whole);
}

// --- The App's two queues

TEST(AppEvents, BothProducersEventsComeOutInTheOrderPosted) {
  ScriptedAudioOutput output;
  App app(output);
  app.noteOn(60, 0.5f);
  app.midiMessage(midiWord(0x90, 61, 127));
  app.setParameter(ParamId::Volume, -6.0);
  app.midiMessage(midiWord(0xB0, 123, 0));
  app.noteOn(62, 0.5f);
  const std::vector<AppEvent> events = app.takePendingEvents();
  ASSERT_EQ(events.size(), 5u);
  const int32_t kinds[] = {kNoteOnEvent, kNoteOnEvent, kParameterEvent, kResetEvent, kNoteOnEvent};
  const int32_t numbers[] = {60, 61, ParamId::Volume, 0, 62};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(events[i].kind, kinds[i]) << i;
    EXPECT_EQ(events[i].number, numbers[i]) << i;
  }
}

// The first 40 blocks of 256 frames an App with room for `capacity` events per queue
// plays: a held note, then, between blocks 10 and 11, more events than a queue of 8 holds.
std::vector<float> playedWith(size_t capacity, uint64_t* dropped) {
  ScriptedAudioOutput output;
  App app(output, capacity);
  // Both runs are compared frame for frame: every event lands where a frozen clock puts it.
  app.setEventClock([] { return int64_t{0}; });
  app.setParameter(ParamId::AmpRelease, toPlain(paramSpec(ParamId::AmpRelease), 0.0));
  app.setParameter(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
  app.noteOn(57, 1.0f);
  std::vector<float> heard;
  output.addDevice({{48000, 2, SampleFormat::kFloat32}, 256});
  output.setWakeHook([&](ScriptedAudioStream& s) {
    for (uint32_t i = 0; s.blocks > 0 && i < s.lastFrames; ++i)
      heard.push_back(static_cast<float>(s.sample(i, 0)));
    if (s.blocks == 10) {
      for (int i = 0; i < 8; ++i) app.setParameter(ParamId::FilterCutoff, 2000.0 + 100 * i);
      app.setParameter(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 0.6));
      app.noteOff(57);
    }
    if (s.blocks == 40) output.requestStop();
  });
  output.playOpening(app);
  *dropped = app.droppedEvents();
  return heard;
}

TEST(AppEvents, AFullQueueLosesNoNoteOffAndNoValue) {
  // The last volume change and the note-off find no room in a queue of 8; the block after
  // still plays what every event asked for, as a queue with room plays it.
  uint64_t dropped = 0, droppedWithRoom = 0;
  const std::vector<float> full = playedWith(8, &dropped);
  const std::vector<float> withRoom = playedWith(App::kEventCapacity, &droppedWithRoom);
  EXPECT_EQ(dropped, 2u);
  EXPECT_EQ(droppedWithRoom, 0u);
  ASSERT_EQ(full.size(), withRoom.size());
  ASSERT_EQ(full.size(), 40u * 256);
  float held = 0, end = 0;
  for (size_t i = 0; i < 10 * 256; ++i) held = std::max(held, std::fabs(withRoom[i]));
  for (size_t i = full.size() - 256; i < full.size(); ++i) end = std::max(end, std::fabs(withRoom[i]));
  EXPECT_GT(held, 0.01f) << "the note sounds while held";
  EXPECT_LT(end, held * 0.01f) << "and is released well within 30 blocks";
  for (size_t i = 0; i < full.size(); ++i) ASSERT_EQ(full[i], withRoom[i]) << "frame " << i;
}

// A producer stalled after filling a slot and before publishing it.
struct Stall {
  static void hook(void* context) {
    auto* self = static_cast<Stall*>(context);
    std::unique_lock<std::mutex> lock(self->m);
    self->entered = true;
    self->cv.notify_all();
    self->cv.wait(lock, [&] { return self->released; });
  }
  bool waitEntered() {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return entered; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(m);
    released = true;
    cv.notify_all();
  }
  std::mutex m;
  std::condition_variable cv;
  bool entered = false;
  bool released = false;
};

TEST(AppEvents, AProducerStalledInThePushNeverHoldsUpTheRenderThread) {
  ScriptedAudioOutput output;
  App app(output);
  app.setParameter(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
  std::atomic<int> blocks{0};
  std::atomic<bool> heardSound{false};
  output.addDevice({{48000, 2, SampleFormat::kFloat32}, 128});
  output.setWakeHook([&](ScriptedAudioStream& s) {
    for (uint32_t i = 0; s.blocks > 0 && i < s.lastFrames; ++i)
      if (std::fabs(s.sample(i, 0)) > 0.01) heardSound = true;
    blocks = s.blocks;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  ASSERT_TRUE(app.startAudio());
  const auto waitForBlocks = [&](int count) {
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (blocks.load() < count && Clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return blocks.load() >= count;
  };
  ASSERT_TRUE(waitForBlocks(5));

  Stall stall;
  app.setPublishHook(EventSource::kMidi, &Stall::hook, &stall);
  std::thread midi([&] { app.midiMessage(midiWord(0x90, 57, 127)); });
  ASSERT_TRUE(stall.waitEntered());
  EXPECT_TRUE(waitForBlocks(blocks.load() + 50)) << "the render thread waited for the stalled producer";
  EXPECT_FALSE(heardSound.load()) << "an event not yet published must not play";
  EXPECT_TRUE(app.isNoteDown(57));

  stall.release();
  midi.join();
  const auto limit = Clock::now() + std::chrono::seconds(5);
  while (!heardSound.load() && Clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  app.stopAudio();
  EXPECT_TRUE(heardSound.load()) << "once published, the note plays";
}

#if TINDRAL_CHECK_ROLES
TEST(EventQueueDeathTest, ASecondProducerThreadIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        EventQueue queue(4);
        queue.push({});
        std::thread([&] { queue.push({}); }).join();
      },
      "producer end used from a second thread");
}

TEST(EventQueueDeathTest, ASecondConsumerThreadIsCaughtUntilTheRoleIsReleased) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EventQueue queue(4);
  queue.front();
  std::thread([&] {
    queue.releaseConsumer();
    queue.front();  // a new render thread after a reopening takes the role over
  }).join();
  EXPECT_DEATH(queue.front(), "consumer end used from a second thread");
}
#endif

}  // namespace
}  // namespace Tindral
