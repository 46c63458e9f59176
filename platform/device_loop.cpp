// DeviceLoop: the openings, the 2 s retry, the per-block render and format conversion.
#include "platform/device_loop.h"

#include "engine/flush_denormals.h"
#include "platform/realtime_priority.h"
#include "platform/sample_writer.h"

#include <chrono>
#include <system_error>

namespace Tindral::platform {

DeviceLoop::~DeviceLoop() {
  stop();
}

bool DeviceLoop::start(AudioRenderer& renderer) {
  if (thread_.joinable()) return false;
  running_.store(true);
  try {
    thread_ = std::thread([this, &renderer] { run(renderer); });
  } catch (const std::system_error&) {
    running_.store(false);
    return false;
  }
  return true;
}

void DeviceLoop::stop() {
  running_.store(false);
  if (thread_.joinable()) thread_.join();
}

bool DeviceLoop::playOpening(AudioRenderer& renderer) {
  running_.store(true);
  return playWhileRunning(renderer);
}

void DeviceLoop::run(AudioRenderer& renderer) {
  // As a host's audio thread has them: decaying tails never turn into slow denormals.
  ScopedFlushDenormals flushDenormals;
  raiseToRealtimePriority();
  while (running_.load()) {
    if (playWhileRunning(renderer)) continue;  // played, then failed (or stop): reopen at once
    renderer.outputStateChanged(OutputState::kNoDevice, 0);
    for (int slept = 0; slept < kRetryMs && running_.load(); slept += kRetryStepMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(kRetryStepMs));
  }
}

bool DeviceLoop::playWhileRunning(AudioRenderer& renderer) {
  std::unique_ptr<DeviceStream> stream = openDefault();
  if (!stream) return false;
  const StreamFormat format = stream->format();
  const uint32_t bufferFrames = stream->bufferFrames();
  if (bufferFrames == 0 || format.channels < 1 || format.sampleRate < 1) return false;

  renderer.prepareToRender(format.sampleRate, bufferFrames);
  renderer.outputOpened(describeOpening(format, bufferFrames));
  renderer.outputStateChanged(OutputState::kPlaying, format.sampleRate);
  left_.assign(bufferFrames, 0.0f);
  right_.assign(bufferFrames, 0.0f);
  if (!stream->start()) return false;

  bool played = false;
  while (running_.load()) {
    const WaitResult wait = stream->waitForRoom(kWaitMs);
    if (wait == WaitResult::kTimeout) continue;
    if (wait == WaitResult::kFailed) break;
    uint32_t n = 0;
    if (!stream->framesFree(n)) break;
    if (n == 0) continue;  // still full: nothing rendered, no event taken
    if (n > bufferFrames) n = bufferFrames;
    void* window = stream->beginWindow(n);
    if (!window) break;

    renderer.render(left_.data(), right_.data(), n);
    writeInterleaved(left_.data(), right_.data(), n, format.channels, format.sample, window);
    if (!stream->commitWindow(n)) break;
    played = true;
  }
  return played;
}

}  // namespace Tindral::platform
