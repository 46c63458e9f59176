// Trimming, naming and writing a finished recording.
#include "app/save_recording.h"

#include "app/sample_files.h"
#include "offline/silence_trim.h"

namespace Tindral {

std::string saveRecording(std::vector<float> frames, int32_t sampleRate, std::string_view soundName,
                          const std::filesystem::path& folder, std::time_t when) {
  trimSilence(frames, sampleRate, true);
  if (frames.size() < 4) return kNothingRecordedMessage;
  std::string base = kSampleNamePrefix;
  base += soundName;
  base += ' ';
  base += sampleTimeStamp(when);
  const auto saved = saveSample(folder, base, frames, sampleRate);
  return saved ? savedMessage(*saved) : std::string(kRecordingFailedMessage);
}

}  // namespace Tindral
