// PollRunLoop and CVSTGUITimer: timing order, descriptors, and callbacks that stop themselves.
#include "ui/poll_run_loop.h"
#include "ui/timer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace Tindral::ui {
namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void write(char c) { ASSERT_EQ(::write(fds[1], &c, 1), 1); }
  char read() {
    char c = 0;
    EXPECT_EQ(::read(fds[0], &c, 1), 1);
    return c;
  }
};

TEST(PollRunLoop, TimersFireByPeriodAndHandlesAreNeverZero) {
  PollRunLoop loop;
  int fast = 0, slow = 0;
  auto a = loop.startTimer(5, [&] { ++fast; });
  auto b = loop.startTimer(40, [&] { ++slow; });
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  loop.runFor(130);
  // Upper bounds are firm (a timer never fires early or in bursts to catch up); the
  // lower ones stay loose for a loaded machine.
  EXPECT_GE(fast, 3);
  EXPECT_LE(fast, 27);
  EXPECT_GE(slow, 1);
  EXPECT_LE(slow, 4);
}

TEST(PollRunLoop, RunOnceWaitsForTheNextTimerNotLonger) {
  PollRunLoop loop;
  int ticks = 0;
  loop.startTimer(20, [&] { ++ticks; });
  auto start = std::chrono::steady_clock::now();
  loop.runOnce(1000);  // must return after ~20 ms with the tick, not after 1 s
  while (ticks == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) loop.runOnce(1000);
  EXPECT_EQ(ticks, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(PollRunLoop, CallbacksMayStopThemselvesAndEachOther) {
  PollRunLoop loop;
  std::vector<int> order;
  RunLoop::Handle first = 0, second = 0, third = 0;
  // All three are due in the same round; the first stops itself and the third.
  first = loop.startTimer(1, [&] {
    order.push_back(1);
    loop.stopTimer(first);
    loop.stopTimer(third);
  });
  second = loop.startTimer(1, [&] {
    order.push_back(2);
    loop.stopTimer(second);
    // A timer started from a callback works like any other.
    loop.startTimer(1, [&] { order.push_back(4); });
  });
  third = loop.startTimer(1, [&] { order.push_back(3); });
  loop.runUntil([&] { return order.size() >= 3; }, 1000);
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 4);
  for (int v : order) EXPECT_NE(v, 3);
  EXPECT_EQ(loop.timerCount(), 1u);
  loop.stopTimer(12345);  // unknown handles are ignored
  EXPECT_EQ(loop.timerCount(), 1u);
}

TEST(PollRunLoop, ReadableDescriptorsCallBackUntilUnwatched) {
  PollRunLoop loop;
  Pipe p;
  std::vector<char> got;
  RunLoop::Handle h = 0;
  h = loop.watchFd(p.fds[0], [&] {
    got.push_back(p.read());
    if (got.back() == 'q') loop.unwatchFd(h);  // removes itself while running
  });
  ASSERT_NE(h, 0u);
  EXPECT_EQ(loop.watchFd(-1, [] {}), 0u);

  loop.runOnce(0);
  EXPECT_TRUE(got.empty());  // nothing written yet
  p.write('a');
  p.write('q');
  p.write('z');
  loop.runUntil([&] { return got.size() >= 2; }, 1000);
  loop.runOnce(0);
  EXPECT_EQ(got, (std::vector<char>{'a', 'q'}));
  EXPECT_EQ(loop.watchCount(), 0u);
}

TEST(PollRunLoop, ClosedDescriptorIsDroppedInsteadOfSpinning) {
  PollRunLoop loop;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  int calls = 0;
  loop.watchFd(fds[0], [&] { ++calls; });
  ::close(fds[0]);
  ::close(fds[1]);
  loop.runOnce(0);
  EXPECT_EQ(loop.watchCount(), 0u);
  EXPECT_EQ(calls, 0);
}

TEST(PollRunLoop, RunReturnsOnQuitAndCanRunAgain) {
  PollRunLoop loop;
  int ticks = 0;
  loop.startTimer(2, [&] {
    if (++ticks % 3 == 0) loop.quit();
  });
  loop.run();
  EXPECT_EQ(ticks, 3);
  loop.run();
  EXPECT_EQ(ticks, 6);
}

struct TimerLoop {
  std::shared_ptr<PollRunLoop> loop = std::make_shared<PollRunLoop>();
};

TEST(CVSTGUITimer, RunsOnItsLoopAndStopsWhenDestroyed) {
  TimerLoop current;
  int ticks = 0;
  {
    auto timer = makeOwned<CVSTGUITimer>(
        current.loop, [&](CVSTGUITimer*) { ++ticks; }, 5);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->getFireTime(), 5u);
    current.loop->runUntil([&] { return ticks >= 3; }, 1000);
    EXPECT_GE(ticks, 3);
  }
  EXPECT_EQ(current.loop->timerCount(), 0u);
  int before = ticks;
  current.loop->runFor(20);
  EXPECT_EQ(ticks, before);
}

TEST(CVSTGUITimer, WithoutALoopItDoesNotRun) {
  CVSTGUITimer timer(
      nullptr, [](CVSTGUITimer*) {}, 10);
  EXPECT_FALSE(timer.isRunning());
  EXPECT_FALSE(timer.start());
}

TEST(CVSTGUITimer, StopStartAndFireTime) {
  TimerLoop current;
  int ticks = 0;
  CVSTGUITimer timer(
      current.loop,
      [&](CVSTGUITimer* t) {
        ++ticks;
        t->stop();  // a one-shot built from a periodic timer
      },
      100, false);
  EXPECT_FALSE(timer.isRunning());
  timer.setFireTime(3);  // not running: only remembered
  EXPECT_EQ(current.loop->timerCount(), 0u);
  ASSERT_TRUE(timer.start());
  EXPECT_FALSE(timer.start());  // already running
  current.loop->runUntil([&] { return ticks > 0; }, 1000);
  current.loop->runFor(15);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer.isRunning());

  // Restarting with a new period replaces the loop's timer rather than adding one.
  timer.start();
  timer.setFireTime(4);
  EXPECT_EQ(current.loop->timerCount(), 1u);
  EXPECT_TRUE(timer.isRunning());
}

TEST(CVSTGUITimer, CallbackMayReleaseTheLastReference) {
  TimerLoop current;
  int ticks = 0;
  SharedPointer<CVSTGUITimer> timer;
  timer = makeOwned<CVSTGUITimer>(
      current.loop,
      [&](CVSTGUITimer*) {
        ++ticks;
        timer = nullptr;  // as an editor does when it closes from its own refresh
      },
      2);
  current.loop->runUntil([&] { return ticks > 0; }, 1000);
  current.loop->runFor(10);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(current.loop->timerCount(), 0u);
}

}  // namespace
}  // namespace Tindral::ui
