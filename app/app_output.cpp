// The App and the sound output's state: what plays, and the status line built from the
// MIDI text and the output's part.
#include "app/app.h"

#include "app/status_text.h"

namespace Tindral {

void App::outputOpened(const platform::OutputInfo& info) {
  std::lock_guard<std::mutex> lock(textLock_);
  output_ = info;
}

void App::outputStateChanged(platform::OutputState state, int32_t sampleRate) {
  // While a device plays, REC can capture; without one it cannot.
  const bool playing = state == platform::OutputState::kPlaying;
  deviceOpen_.store(playing);
  // Without a device nothing renders: the engine costs nothing until one plays again.
  if (!playing) {
    loadFollower_ = LoadFollower();
    meterLoad_.store(0.0, std::memory_order_relaxed);
  }
  std::lock_guard<std::mutex> lock(textLock_);
  if (playing) {
    // An output that did not describe this opening is named by its rate alone.
    if (output_.sampleRate != sampleRate) {
      output_ = {};
      output_.sampleRate = sampleRate;
    }
    outputPart_ = outputText(output_);
  } else {
    output_ = {};
    outputPart_ = state == platform::OutputState::kFailing ? "sound device fails, no sound plays (retrying)"
                                                           : "no sound device found (retrying)";
  }
  composeStatus();
}

void App::composeStatus() {
  status_ = outputPart_.empty() ? midiText_ : midiText_ + kStatusSeparator + outputPart_;
}

}  // namespace Tindral
