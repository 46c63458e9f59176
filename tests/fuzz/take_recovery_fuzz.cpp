// Fuzz target: the recovery of a take cut short, fed arbitrary bytes as the "in progress"
// file left in the takes folder. Besides the sanitizers: what is saved is a complete WAV
// file of this program's format holding exactly the frames its header declares, a saved
// take is named in the message and leaves the takes folder, and a file that is not a WAV
// file of this format and was long enough to hold a header stays where it was.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <fcntl.h>

#include "app/save_recording.h"
#include "offline/wav_stream.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path* path = [] {
    std::string pattern =
        (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
        "/tindral-take-recovery-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return new fs::path(pattern);
  }();
  static const int removeAtExit = std::atexit([] {
    std::error_code ignored;
    fs::remove_all(*path, ignored);
  });
  (void)removeAtExit;
  return *path;
}

// A saved sample: its layout read back, the frames it declares all there and nothing more.
bool isCompleteSample(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const std::optional<Tindral::WavLayout> layout = Tindral::readWavLayout(fd);
  ::close(fd);
  if (!layout || layout->dataOffset != Tindral::kCompactHeaderBytes || layout->declaredFrames < 2)
    return false;
  if (fs::file_size(path) != layout->dataOffset + layout->declaredFrames * Tindral::kWavFrameBytes)
    return false;
  // The header's byte rate and sizes agree with its rate and frames.
  std::ifstream in(path, std::ios::binary);
  uint8_t h[44];
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
  const auto u32 = [&h](size_t at) {
    return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t{h[at + 3]} << 24;
  };
  const uint64_t dataBytes = layout->declaredFrames * Tindral::kWavFrameBytes;
  return u32(28) == uint64_t{u32(24)} * Tindral::kWavFrameBytes && u32(40) == dataBytes &&
         u32(4) == 36 + dataBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Tindral;
  const fs::path takes = folder() / "takes", samples = folder() / "samples";
  std::error_code ignored;
  fs::remove_all(takes, ignored);
  fs::remove_all(samples, ignored);
  fs::create_directories(takes);
  const fs::path take = takes / (std::string(kTakeInProgressPrefix) + "Fuzz Take.wav");
  {
    std::ofstream out(take, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }

  bool ours = false;
  if (const int fd = ::open(take.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    ours = readWavLayout(fd).has_value();
    ::close(fd);
  }

  const std::string message = recoverTakes({takes}, SampleFolders{samples, {}});
  int saved = 0;
  if (fs::exists(samples)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(samples)) {
      if (!isCompleteSample(entry.path())) std::abort();
      if (entry.path().filename() != "Fuzz Take (recovered).wav") std::abort();
      ++saved;
    }
  }
  if (saved > 1) std::abort();
  if (saved == 1 && (fs::exists(take) || message.find("Fuzz Take (recovered).wav") == std::string::npos))
    std::abort();
  if (saved == 0 && !message.empty()) std::abort();
  // A file that may go without being saved: one cut inside its header, or one of ours.
  if (saved == 0 && !fs::exists(take) && size >= kReservedHeaderBytes && !ours) std::abort();
  return 0;
}
