// The sound output through a JACK server (or PipeWire's JACK service): a client "Tindral"
// with two audio ports "out_L" and "out_R" and a MIDI port "midi_in", rendered in the
// server's process callback at the server's rate and buffer size. The server is never
// started by the program; while none answers, or after it went away, the output tries
// again every half second (or hands over to a fallback output, in "auto" mode).
#pragma once

#include "platform/audio_output.h"

#include <jack/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Tindral::platform {

class JackLibrary;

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
  void stop() override;

  // Any thread: whether the fallback output has taken over (tests).
  bool fellBack() const { return fellBack_.load(); }

 private:
  // The supervising thread: connects, watches for the server going away, reconnects.
  void supervise();
  bool connect();
  void disconnect();
  void describe();
  void connectPorts();
  // The MIDI input to every physical MIDI output it is not connected to yet.
  void connectMidiPorts();

  // --- the server's threads
  static int process(uint32_t frames, void* self);
  static int bufferSizeChanged(uint32_t frames, void* self);
  static int sampleRateChanged(uint32_t rate, void* self);
  static void serverGone(jack_status_t code, const char* reason, void* self);
  // A port came or went. On the server's notification thread, where no server call may be
  // made: it only leaves word for the supervising thread, which connects.
  static void portRegistered(jack_port_id_t port, int registered, void* self);
  void renderBlock(uint32_t frames);

  JackOptions options_;
  const JackLibrary* jack_ = nullptr;
  AudioRenderer* renderer_ = nullptr;
  std::thread thread_;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool stopping_ = false;          // under wakeLock_
  std::atomic<bool> lost_{false};  // the server shut the client down
  std::atomic<bool> portsAppeared_{false};
  std::atomic<bool> fellBack_{false};
  std::unique_ptr<AudioOutput> fallback_;  // the supervising thread

  // The connection; made and closed on the supervising thread, used by the server's
  // threads while active.
  jack_client_t* client_ = nullptr;
  jack_port_t* left_ = nullptr;
  jack_port_t* right_ = nullptr;
  jack_port_t* midi_ = nullptr;
  std::atomic<int32_t> sampleRate_{0};
  std::atomic<uint32_t> maxFrames_{0};  // what the renderer was prepared for
};

}  // namespace Tindral::platform
