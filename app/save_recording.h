// What STOP does with the captured frames: trim the silence at both ends, name the file
// after the sound and the time, save it in the samples folder, and say how it went.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tindral {

inline constexpr const char* kRecordingStartedMessage = "Recording... play something, then press STOP.";
inline constexpr const char* kNothingRecordedMessage = "Nothing was played, so nothing was saved.";
inline constexpr const char* kRecordingFailedMessage = "Couldn't save the recording.";
// When the memory for ten minutes of recording cannot be had.
inline constexpr const char* kRecordingNotStartedMessage = "Couldn't start the recording.";

// The message for the message line: "Saved NAME.wav", or why nothing was saved. The file
// is "Tindral SOUND YYYY-MM-DD HHMMSS.wav" in the folder, numbered when the name is taken.
std::string saveRecording(std::vector<float> frames, int32_t sampleRate, std::string_view soundName,
                          const std::filesystem::path& folder, std::time_t when);

}  // namespace Tindral
