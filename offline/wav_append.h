// Adding frames after the sound of a WAV file this program wrote, without decoding it: its
// samples are copied through as they are (bit for bit, whichever tool wrote them) and are
// never held in the program's own memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/safe_file.h"

namespace Tindral {

// One existing file, opened and checked before the new sound is rendered, so a file that
// cannot be appended to costs no render time. Owned by one thread.
class ExistingWav {
 public:
  enum class Status {
    Opened,   // a WAV file of this program's layout, ready to be appended to
    Missing,  // no file of that name: the new sound makes a new file
    Refused,  // unreadable, not a regular file, or not of this program's layout
  };

  ExistingWav() = default;
  ~ExistingWav();
  ExistingWav(const ExistingWav&) = delete;
  ExistingWav& operator=(const ExistingWav&) = delete;

  // Opens without blocking (a FIFO or a device is refused, never waited on) and checks the
  // layout writeWav produces. When refused, `problem` gets one line's reason: the system's
  // ("Permission denied"), "it is a folder", "it is not a regular file" or "not a WAV file
  // of this tool".
  Status open(const std::filesystem::path& path, std::string& problem);

  int32_t sampleRate() const { return sampleRate_; }
  uint64_t frameCount() const { return dataSize_ / 6; }

  // The largest sample magnitude of the opened file's sound (value / 8388607), read through
  // in pieces; 0 when it cannot be read.
  float peak() const;

  // Whether the file can take `frames` more frames: a WAV file's 32-bit sizes end near 4 GiB.
  bool canTake(uint64_t frames) const;

  // Writes the opened file's samples untouched, then `frames` (interleaved stereo), as the
  // new content of `path`, through the safe write: a failure leaves the old file whole.
  platform::WriteResult writeAppended(const std::filesystem::path& path,
                                      const std::vector<float>& frames) const;

 private:
  int fd_ = -1;
  int32_t sampleRate_ = 0;
  uint32_t dataSize_ = 0;
};

}  // namespace Tindral
