// DeviceLoop: the output thread of back ends that the program writes to (ALSA), over one
// small seam per opening of a device (DeviceStream): wait for room, ask how much there is,
// fill a window of interleaved frames in the device's format, hand it over. The loop
// renders each block into two float arrays, converts them into the window, and owns the
// retries: a device that fails after playing is reopened at once, a missing one, or one
// that keeps failing right after it opens, is tried again every 2 s (without real-time
// priority meanwhile). Its thread asks for real-time priority and renders with
// flush-to-zero and denormals-are-zero set. stop() waits for the thread at most about a
// second: a device call stuck in the system (a file device writing into a pipe nobody
// reads) cannot hold the program's shutdown. The tests put a scripted device behind it.
#pragma once

#include "platform/audio_output.h"
#include "platform/device_format.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace Tindral::platform {

enum class WaitResult { kRoom, kTimeout, kFailed };

// One opening of a device. Every call comes from the loop's thread. None of these calls
// may allocate: they run once per block.
class DeviceStream {
 public:
  virtual ~DeviceStream() = default;

  virtual StreamFormat format() const = 0;
  // The device buffer's size in frames; no write window is larger.
  virtual uint32_t bufferFrames() const = 0;
  // Starts playback; false when the device refuses.
  virtual bool start() = 0;
  // Waits until the device has taken frames out of its buffer, at most timeoutMs.
  virtual WaitResult waitForRoom(int timeoutMs) = 0;
  // Frames that may be written now (the buffer size minus what is still queued); false
  // when the device has failed.
  virtual bool framesFree(uint32_t& frames) = 0;
  // A window for exactly `frames` interleaved frames in format(); null when the device
  // failed. commitWindow hands the frames to the device; false when it failed.
  virtual void* beginWindow(uint32_t frames) = 0;
  virtual bool commitWindow(uint32_t frames) = 0;
};

class DeviceLoop : public AudioOutput {
 public:
  // The longest wait for room before the loop looks at its stop flag again.
  static constexpr int kWaitMs = 200;
  // An opening that fails within this time of starting has not really played: the
  // first such failure is reopened at once (the default device may have moved), a second
  // one in a row waits for the retry and says that no sound plays.
  static constexpr int kSettleMs = 1000;
  // The longest stop() waits for the thread. A thread still inside a device call then is
  // left to end by itself; it never calls the renderer or the loop again.
  static constexpr int kStopWaitMs = 1000;
  // Without a device the loop sleeps this long between attempts, in steps of kRetryStepMs
  // so that stop() is noticed soon.
  static constexpr int kRetryMs = 2000;
  static constexpr int kRetryStepMs = 100;

  DeviceLoop() = default;
  // A derived back end calls stop() in its own destructor: the thread calls openDefault.
  ~DeviceLoop() override;
  DeviceLoop(const DeviceLoop&) = delete;
  DeviceLoop& operator=(const DeviceLoop&) = delete;

  // --- the program's thread
  bool start(AudioRenderer& renderer) override;
  // Returns within about kStopWaitMs, once no call into the renderer runs or will run.
  void stop() override;

  // --- the loop's thread (and the back end's tests)
  // Opens the system's default output for playback; null when there is none or it cannot
  // be opened now.
  virtual std::unique_ptr<DeviceStream> openDefault() = 0;
  // What an opening in `format` with `bufferFrames` of buffer plays, for the status line
  // (a back end that names itself overrides it).
  virtual OutputInfo describeOpening(const StreamFormat& format, uint32_t bufferFrames) const {
    OutputInfo info;
    info.sampleRate = format.sampleRate;
    info.bufferFrames = bufferFrames;
    return info;
  }

  // --- test seams: the loop's steps on the calling thread, without start()
  // One opening of the default output, played until requestStop() or a failure; true when
  // at least one block was played. Re-arms the stop flag first.
  bool playOpening(AudioRenderer& renderer);
  // Any thread: the current opening ends after its current wait or block, and so does the
  // loop.
  void requestStop() { shared_->running.store(false); }

 private:
  // What the loop's thread works with, owned jointly by the loop and its thread, so that a
  // thread stop() had to leave behind still finds it after the loop is gone.
  struct Shared {
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    // Set by stop() when it leaves the thread behind; from then on the thread never calls
    // the renderer or the loop. inRenderer is set around each call into the renderer, so
    // stop() can wait for the one running (renderer calls never block).
    std::atomic<bool> abandoned{false};
    std::atomic<bool> inRenderer{false};
    // The engine's output of one block; sized at each opening, used by the loop's thread.
    std::vector<float> left;
    std::vector<float> right;
  };
  enum class Opening {
    kNotPlayed,     // no device, or it failed before the first block
    kFailedAtOnce,  // it played, then failed within kSettleMs
    kPlayed,        // it played until stopped, or for longer before it failed
  };

  // The thread's body: openings one after the other until stopped.
  void run(Shared& shared, AudioRenderer& renderer);
  // One opening while the stop flag stays clear.
  Opening playWhileRunning(Shared& shared, AudioRenderer& renderer);
  // Calls `call` (a call into the renderer) unless the loop was abandoned; false then.
  template <typename Call>
  static bool callRenderer(Shared& shared, Call&& call);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread thread_;
};

}  // namespace Tindral::platform
