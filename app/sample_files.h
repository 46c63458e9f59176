// Where recordings and rendered notes go and what they are called: the samples folder in
// the user's documents folder, file names made safe, and numbered names that never take
// the place of an existing file.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindral {

class Controller;

inline constexpr const char* kSamplesFolderName = "Tindral Samples";
inline constexpr const char* kSampleNamePrefix = "Tindral ";
inline constexpr int32_t kHighestSampleNumber = 999;

// "Tindral Samples" in the documents folder, created with any missing parents (a failure
// to create it shows later, when the write fails). Empty when there is no documents folder.
std::filesystem::path samplesFolder();

// Each byte of \ / : * ? " < > | and each byte below 32 becomes "-"; everything else,
// multi-byte UTF-8 characters included, stays. An empty name becomes "sound".
std::string sanitizeFileName(std::string_view name);

// The stem cut to at most maxBytes bytes, never inside a UTF-8 character.
std::string fitFileStem(std::string stem, size_t maxBytes);

// The first of folder/stem.wav, folder/stem (2).wav ... folder/stem (999).wav that does not
// exist, where stem is the sanitised base, cut so that every such name fits the 255 bytes
// a file name may have. A name whose existence cannot be tested (a
// folder without access) counts as taken. None when every name is taken.
std::optional<std::filesystem::path> uniqueWavPath(const std::filesystem::path& folder,
                                                   std::string_view base);

// The controller's current preset name, or "Tindral" without a controller.
std::string currentSoundName(const Controller* controller);

// The local time as the recordings' names carry it: "2026-12-21 043005".
std::string sampleTimeStamp(std::time_t when);

// Writes the frames as a WAV file under exactly this name, unless a file of that name
// exists when the write ends (the final step refuses it): false then, and the other file
// stays as it is.
bool writeNewSample(const std::filesystem::path& path, const std::vector<float>& frames, int32_t sampleRate);

// Writes the frames as a WAV file under the first free name for the base and returns the
// path written. The final step refuses a name that another program took after it was
// chosen, and then the next free name is tried. None when nothing was written.
std::optional<std::filesystem::path> saveSample(const std::filesystem::path& folder, std::string_view base,
                                                const std::vector<float>& frames, int32_t sampleRate);

// "Saved NAME.wav" with the file name of the path (no folder), for the message line.
std::string savedMessage(const std::filesystem::path& path);

}  // namespace Tindral
