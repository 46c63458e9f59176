// DeviceLoop: the openings, the retries, the per-block render and format conversion, and
// a stop that a hanging device call cannot hold up.
#include "platform/device_loop.h"

#include "engine/flush_denormals.h"
#include "platform/realtime_priority.h"
#include "platform/sample_writer.h"

#include <chrono>
#include <system_error>

namespace Tindral::platform {

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kStopPollMs = 5;
}  // namespace

DeviceLoop::~DeviceLoop() {
  stop();
}

bool DeviceLoop::start(AudioRenderer& renderer) {
  if (thread_.joinable()) return false;
  shared_->running.store(true);
  shared_->finished.store(false);
  try {
    // The thread holds the shared state itself: a thread left behind by stop() may
    // outlive the loop.
    thread_ = std::thread([this, shared = shared_, &renderer] {
      run(*shared, renderer);
      shared->finished.store(true);
    });
  } catch (const std::system_error&) {
    shared_->running.store(false);
    return false;
  }
  return true;
}

void DeviceLoop::stop() {
  shared_->running.store(false);
  if (!thread_.joinable()) return;
  const auto limit = Clock::now() + std::chrono::milliseconds(kStopWaitMs);
  while (!shared_->finished.load() && Clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
  if (shared_->finished.load()) {
    thread_.join();
    return;
  }
  // Stuck in a device call. Once `abandoned` is seen set, the thread makes no further
  // call into the renderer or the loop; one already running ends soon (renderer calls
  // never block). Both flags are sequentially consistent, so either the thread sees
  // `abandoned` before it calls, or this sees `inRenderer` and waits.
  shared_->abandoned.store(true);
  while (shared_->inRenderer.load()) std::this_thread::yield();
  thread_.detach();
  shared_ = std::make_shared<Shared>();
}

bool DeviceLoop::playOpening(AudioRenderer& renderer) {
  shared_->running.store(true);
  return playWhileRunning(*shared_, renderer) != Opening::kNotPlayed;
}

template <typename Call>
bool DeviceLoop::callRenderer(Shared& shared, Call&& call) {
  shared.inRenderer.store(true);
  if (shared.abandoned.load()) {
    shared.inRenderer.store(false);
    return false;
  }
  call();
  shared.inRenderer.store(false);
  return true;
}

void DeviceLoop::run(Shared& shared, AudioRenderer& renderer) {
  // As a host's audio thread has them: decaying tails never turn into slow denormals.
  ScopedFlushDenormals flushDenormals;
  raiseToRealtimePriority();
  int failuresAtOnce = 0;
  while (shared.running.load()) {
    const Opening opening = playWhileRunning(shared, renderer);
    if (!shared.running.load() || shared.abandoned.load()) break;
    if (opening == Opening::kPlayed) {
      failuresAtOnce = 0;
      continue;  // played, then failed: reopen at once
    }
    // A device that opens and fails right away would otherwise be reopened in a tight
    // loop at real-time priority: reopen it once at once, then wait as without a device.
    if (opening == Opening::kFailedAtOnce && ++failuresAtOnce < 2) continue;
    const OutputState state =
        opening == Opening::kFailedAtOnce ? OutputState::kFailing : OutputState::kNoDevice;
    if (!callRenderer(shared, [&] { renderer.outputStateChanged(state, 0); })) break;
    // Waiting is no work to give real-time priority to.
    releaseRealtimePriority();
    for (int slept = 0; slept < kRetryMs && shared.running.load(); slept += kRetryStepMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(kRetryStepMs));
    raiseToRealtimePriority();
  }
}

DeviceLoop::Opening DeviceLoop::playWhileRunning(Shared& shared, AudioRenderer& renderer) {
  std::unique_ptr<DeviceStream> stream = openDefault();
  if (!stream) return Opening::kNotPlayed;
  const StreamFormat format = stream->format();
  const uint32_t bufferFrames = stream->bufferFrames();
  if (bufferFrames == 0 || format.channels < 1 || format.sampleRate < 1) return Opening::kNotPlayed;

  if (!callRenderer(shared, [&] {
        renderer.prepareToRender(format.sampleRate, bufferFrames);
        renderer.outputOpened(describeOpening(format, bufferFrames));
        renderer.outputStateChanged(OutputState::kPlaying, format.sampleRate);
      }))
    return Opening::kNotPlayed;
  shared.left.assign(bufferFrames, 0.0f);
  shared.right.assign(bufferFrames, 0.0f);
  if (!stream->start()) return Opening::kNotPlayed;
  const auto started = Clock::now();

  bool played = false;
  while (shared.running.load()) {
    const WaitResult wait = stream->waitForRoom(kWaitMs);
    if (wait == WaitResult::kTimeout) continue;
    if (wait == WaitResult::kFailed) break;
    uint32_t n = 0;
    if (!stream->framesFree(n)) break;
    if (n == 0) continue;  // still full: nothing rendered, no event taken
    if (n > bufferFrames) n = bufferFrames;
    void* window = stream->beginWindow(n);
    if (!window) break;

    float* left = shared.left.data();
    float* right = shared.right.data();
    if (!callRenderer(shared, [&] { renderer.render(left, right, n); })) break;
    writeInterleaved(left, right, n, format.channels, format.sample, window);
    if (!stream->commitWindow(n)) break;
    played = true;
  }
  // Still running: the loop ended on a failure, not on the stop flag.
  const bool failed = shared.running.load();
  if (!played) return Opening::kNotPlayed;
  if (failed && Clock::now() - started < std::chrono::milliseconds(kSettleMs)) return Opening::kFailedAtOnce;
  return Opening::kPlayed;
}

}  // namespace Tindral::platform
