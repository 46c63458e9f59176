// The audio thread: the device loop over the default output, the retry every 2 s, the
// event batches, rendering, the format conversion and the recording capture.
#include "app/app.h"

#include "app/realtime_priority.h"
#include "app/sample_writer.h"
#include "app/status_text.h"
#include "engine/flush_denormals.h"

#include <chrono>

namespace Tindral {

namespace {
constexpr int kWaitMs = 200;
constexpr int kRetrySleepMs = 100;
constexpr int kRetrySleeps = 20;  // a missing device is tried again every 2 s
}  // namespace

void App::startAudioThread() {
  if (audioThread_.joinable()) return;
  running_.store(true);
  audioThread_ = std::thread([this] { audioThreadMain(); });
}

void App::stopAudioThread() {
  running_.exchange(false);
  if (audioThread_.joinable()) audioThread_.join();
}

void App::audioThreadMain() {
  // As a host's audio thread has them: decaying tails never turn into slow denormals.
  ScopedFlushDenormals flushDenormals;
  raiseToRealtimePriority();
  while (running_.load()) {
    if (playDefaultDevice()) continue;  // played, then failed (or shutdown): reopen at once
    setStatus(noDeviceStatusText(midiText_));
    for (int i = 0; i < kRetrySleeps && running_.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(kRetrySleepMs));
  }
}

void App::applyEvents() {
  {
    // Only the exchange of the two arrays' storage happens under the lock.
    std::lock_guard<std::mutex> lock(eventLock_);
    pendingEvents_.swap(workingEvents_);
  }
  for (const AppEvent& e : workingEvents_) {
    switch (e.kind) {
      case kParameterEvent:
        engine_.setParam(e.number, e.value);
        break;
      case kNoteOnEvent:
        engine_.noteOn(e.number, static_cast<float>(e.value), -1);
        break;
      case kNoteOffEvent:
        engine_.noteOff(e.number, -1);
        break;
      default:
        engine_.reset();
        break;
    }
  }
  workingEvents_.clear();  // keeps the capacity: no allocation next time
}

bool App::playDefaultDevice() {
  std::unique_ptr<platform::AudioStream> stream = audioOutput_.openDefault();
  if (!stream) return false;
  const platform::StreamFormat format = stream->format();
  const uint32_t bufferFrames = stream->bufferFrames();
  if (bufferFrames == 0 || format.channels < 1 || format.sampleRate < 1) return false;

  sampleRate_.exchange(format.sampleRate);
  engine_.setSampleRate(format.sampleRate);
  setStatus(soundStatusText(midiText_, format.sampleRate));

  std::vector<float> left(bufferFrames, 0.0f);
  std::vector<float> right(bufferFrames, 0.0f);
  if (!stream->start()) return false;
  // While the stream plays, REC can capture; whichever way this opening ends, it can't.
  deviceOpen_.store(true);
  struct DeviceClosed {
    std::atomic<bool>& open;
    ~DeviceClosed() { open.store(false); }
  } closed{deviceOpen_};

  bool played = false;
  while (running_.load()) {
    platform::WaitResult wait = stream->waitForRoom(kWaitMs);
    if (wait == platform::WaitResult::kTimeout) continue;
    if (wait == platform::WaitResult::kFailed) break;
    uint32_t n = 0;
    if (!stream->framesFree(n)) break;
    if (n == 0) continue;
    if (n > bufferFrames) n = bufferFrames;
    void* window = stream->beginWindow(n);
    if (!window) break;

    applyEvents();
    engine_.render(left.data(), right.data(), static_cast<int32_t>(n));
    writeInterleaved(left.data(), right.data(), n, format.channels, format.sample, window);
    if (!stream->commitWindow(n)) break;
    recorder_.append(left.data(), right.data(), static_cast<int32_t>(n),
                     static_cast<double>(format.sampleRate));
    played = true;
  }
  return played;
}

}  // namespace Tindral
