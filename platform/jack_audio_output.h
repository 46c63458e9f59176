// The sound output through a JACK server (or PipeWire's JACK service): a client "Tindral"
// with two audio ports "out_L" and "out_R" and a MIDI port "midi_in", rendered in the
// server's process callback at the server's rate and buffer size. The server is never
// started by the program; while none answers, or after it went away, the output tries
// again every half second (or hands over to a fallback output, in "auto" mode).
#pragma once

#include "platform/audio_output.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Tindral::platform {

struct JackOptions {
  std::string clientName = "Tindral";
  // Connect the outputs to the first two physical playback ports and the MIDI input to
  // every physical MIDI output, also to those that appear while it plays (false: the user
  // patches).
  bool connect = true;
  // Where the sound goes when the server goes away (null: wait for it to come back). Made
  // on the output's own thread and started with the same renderer.
  std::function<std::unique_ptr<AudioOutput>()> fallback;
};

class JackAudioOutput : public AudioOutput {
 public:
  static constexpr int kRetryMs = 500;
  static constexpr int kStepMs = 50;
  // How long stop() waits for the supervising thread before it leaves it behind (stuck in
  // libjack: a server that is stopped or hung, or died without its shutdown notice).
  static constexpr int kStopWaitMs = 1000;

  explicit JackAudioOutput(JackOptions options = {});
  ~JackAudioOutput() override;
  JackAudioOutput(const JackAudioOutput&) = delete;
  JackAudioOutput& operator=(const JackAudioOutput&) = delete;

  // Whether libjack is there and a server answers now (without starting one); `why`
  // receives the reason when not.
  static bool serverAnswers(std::string* why = nullptr);

  // --- the program's thread
  // The connection is made on a thread of the output's own: start() never waits for the
  // server. False when already started or when libjack cannot be loaded.
  bool start(AudioRenderer& renderer) override;
  // Returns within about kStopWaitMs whatever libjack does. A supervising thread still
  // stuck in libjack then is left behind: it, and the callbacks of a client it could not
  // close, never call the renderer again (the process callback plays silence) and find
  // the state they use kept alive for them.
  void stop() override;

  // The program's thread, while started: whether the fallback output has taken over (tests).
  bool fellBack() const;

 private:
  // The connection and everything the supervising thread and the server's threads use,
  // owned jointly by the output and its supervising thread (jack_audio_output.cpp).
  struct Shared;

  JackOptions options_;
  std::shared_ptr<Shared> shared_;  // while started
  std::thread thread_;
};

}  // namespace Tindral::platform
