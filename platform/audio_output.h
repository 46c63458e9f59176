// The sound output as the standalone program's audio thread sees it: open the system's
// default output, wait for room, ask how much room there is, fill a write window of
// interleaved frames in the stream's own format, hand it over. ALSA stands behind it in
// the program (alsa_audio_output.h); the tests put a scripted stream of their own there.
#pragma once

#include <cstdint>
#include <memory>

namespace Tindral::platform {

// The sample formats a stream can ask for. kOther is a format the program does not write
// (its windows are handed over unfilled).
enum class SampleFormat { kFloat32, kInt32, kInt24Packed, kInt16, kOther };

// Bytes per sample of the format (0 for kOther).
int bytesPerSample(SampleFormat format);

struct StreamFormat {
  int32_t sampleRate = 48000;  // Hz
  int32_t channels = 2;
  SampleFormat sample = SampleFormat::kFloat32;
};

enum class WaitResult { kRoom, kTimeout, kFailed };

// One opening of a device. Every call comes from the audio thread. None of these calls
// may allocate: they run once per block.
class AudioStream {
 public:
  virtual ~AudioStream() = default;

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

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens the system's default output for playback; null when there is none or it
  // cannot be opened now.
  virtual std::unique_ptr<AudioStream> openDefault() = 0;
};

}  // namespace Tindral::platform
