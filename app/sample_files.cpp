// Naming and saving samples in the samples folder.
#include "app/sample_files.h"

#include <system_error>

#include "offline/wav_file.h"
#include "platform/folders.h"
#include "plugin/controller.h"

namespace Tindral {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxFileNameBytes = 255;

bool isReplaced(unsigned char c) {
  switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return c < 32;
  }
}

// Free only when the file system says the name does not exist: a dangling link or an
// unreadable folder is not a free name.
bool isFree(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  return status.type() == fs::file_type::not_found;
}

}  // namespace

fs::path samplesFolder() {
  const std::string documents = platform::documentsFolder();
  if (documents.empty()) return {};
  const fs::path folder = fs::path(documents) / kSamplesFolderName;
  // Nothing to say at start: a folder that cannot be made is reported by the save.
  (void)platform::ensureFolder(folder);
  return folder;
}

std::string sanitizeFileName(std::string_view name) {
  if (name.empty()) return "sound";
  std::string safe(name);
  for (char& c : safe)
    if (isReplaced(static_cast<unsigned char>(c))) c = '-';
  return safe;
}

std::string fitFileStem(std::string stem, size_t maxBytes) {
  if (stem.size() <= maxBytes) return stem;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80) --end;  // a continuation byte
  stem.resize(end);
  return stem;
}

std::optional<fs::path> uniqueWavPath(const fs::path& folder, std::string_view base) {
  // Room for the longest numbered ending, " (999).wav".
  const std::string stem = fitFileStem(sanitizeFileName(base), kMaxFileNameBytes - 10);
  fs::path candidate = folder / (stem + ".wav");
  for (int32_t number = 2; !isFree(candidate); ++number) {
    if (number > kHighestSampleNumber) return std::nullopt;
    candidate = folder / (stem + " (" + std::to_string(number) + ").wav");
  }
  return candidate;
}

std::string currentSoundName(const Controller* controller) {
  return controller ? controller->currentPresetName() : std::string("Tindral");
}

std::string sampleTimeStamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H%M%S", &local);
  return std::string(text, length);
}

bool writeNewSample(const fs::path& path, const std::vector<float>& frames, int32_t sampleRate) {
  return static_cast<bool>(writeWav(path, frames, sampleRate, platform::ExistingFile::Keep));
}

std::optional<fs::path> saveSample(const fs::path& folder, std::string_view base,
                                   const std::vector<float>& frames, int32_t sampleRate) {
  if (folder.empty()) return std::nullopt;
  // Each refused attempt means a name was taken meanwhile, so the next search finds a
  // later one; the numbered names bound the attempts.
  for (int32_t attempt = 0; attempt < kHighestSampleNumber; ++attempt) {
    const std::optional<fs::path> path = uniqueWavPath(folder, base);
    if (!path) return std::nullopt;
    if (writeNewSample(*path, frames, sampleRate)) return path;
    if (isFree(*path)) return std::nullopt;  // failed for another reason than a taken name
  }
  return std::nullopt;
}

std::string savedMessage(const fs::path& path) {
  return "Saved " + path.filename().string();
}

}  // namespace Tindral
