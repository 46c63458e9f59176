// What STOP does with a take, and what the next start does with a take cut short: the
// silence at both ends is cut, the file is named after the sound and the time and written
// into the samples folder (or, when that cannot be written, into a fallback folder in the
// user's data folder), and the take's "in progress" file goes only once the sample is
// safely on disk. A take that can be saved nowhere stays where it is and is saved at the
// next start. Each operation returns the message for the message line.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/take_writer.h"

namespace Tindral {

inline constexpr const char* kRecordingStartedMessage = "Recording... play something, then press STOP.";
inline constexpr const char* kNothingRecordedMessage = "Nothing was played, so nothing was saved.";
inline constexpr const char* kRecordingFailedMessage = "Couldn't save the recording.";
inline constexpr const char* kRecordingNotStartedMessage = "Couldn't start the recording.";
inline constexpr const char* kNoSoundDeviceMessage = "There is no sound device, so nothing can be recorded.";
inline constexpr const char* kRecoveredSuffix = " (recovered)";

struct SampleFolders {
  std::filesystem::path samples;   // the samples folder; empty when there is none
  std::filesystem::path fallback;  // where takes go when the samples folder can't be written
};

// Saves the trimmed take as "Tindral SOUND YYYY-MM-DD HHMMSS.wav" (the time `when`),
// numbered when the name is taken, and removes the take's file. The message says "Saved
// NAME.wav", and also where it went when not into the samples folder, which part of the
// take was lost, or that the take was kept for the next start.
std::string saveTake(const FinishedTake& take, std::string_view soundName, const SampleFolders& folders,
                     std::time_t when);

// Every "in progress" take file in the folders that no running take holds: the header is
// repaired to the whole frames on disk, the take trimmed and saved under its own name with
// " (recovered)" before ".wav", and its file removed (a take without sound just goes).
// The message says what was recovered; empty when nothing was.
std::string recoverTakes(const std::vector<std::filesystem::path>& takeFolders, const SampleFolders& folders);

// The folder as the user knows it: the home folder written as "~".
std::string folderForMessage(const std::filesystem::path& folder);

}  // namespace Tindral
