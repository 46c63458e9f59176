// The App and the sound output's state: what plays, the status line built from the MIDI
// text and the output's part, and switching to another output.
#include "app/app.h"

#include "app/output_switch.h"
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

bool App::switchAudioOutput(std::unique_ptr<platform::AudioOutput> next) {
  if (!next) return false;
  saveRunningRecording();
  audioOutput_->stop();
  // No render runs now. The next opening's first block resets the engine: nothing that
  // sounded here (from any keyboard, or the old server's MIDI port) is left hanging.
  releaseAllNotes(EventSource::kWindow);
  deviceOpen_.store(false);
  meterLoad_.store(0.0, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(textLock_);
    output_ = {};
    outputPart_ = "opening the sound output...";
    composeStatus();
  }
  ownedOutput_ = std::move(next);  // the one before it, if it was the App's, goes now
  audioOutput_ = ownedOutput_.get();
  return audioOutput_->start(*this);
}

std::vector<std::string> App::audioOutputs() {
  return outputSwitch ? outputSwitch->choices() : std::vector<std::string>();
}

std::string App::currentAudioOutput() {
  {
    std::lock_guard<std::mutex> lock(textLock_);
    if (output_.backEnd == "JACK") return OutputSwitch::kJackName;
    if (output_.backEnd == "ALSA") return output_.device;
  }
  // Nothing plays (or the output does not name itself): what was chosen.
  return outputSwitch ? outputSwitch->chosen() : std::string();
}

void App::chooseAudioOutput(const std::string& name) {
  if (!outputSwitch) return;
  // The output chosen and playing already: picking it again changes nothing.
  if (name == outputSwitch->chosen() && name == currentAudioOutput()) return;
  std::string note;
  std::unique_ptr<platform::AudioOutput> next = outputSwitch->outputFor(name, note);
  if (!switchAudioOutput(std::move(next)) && note.empty()) note = "The sound output could not start";
  if (!note.empty()) setMessage(note);
}

void App::composeStatus() {
  status_ = outputPart_.empty() ? midiText_ : midiText_ + kStatusSeparator + outputPart_;
}

}  // namespace Tindral
