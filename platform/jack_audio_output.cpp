// JackAudioOutput: the connection to the server, its process callback (the block split at
// each MIDI event's frame), the reconnection after the server went away, the fallback.
#include "platform/jack_audio_output.h"

#include "engine/flush_denormals.h"
#include "platform/jack_library.h"
#include "platform/midi_input.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace Tindral::platform {

JackAudioOutput::JackAudioOutput(JackOptions options) : options_(std::move(options)) {}

JackAudioOutput::~JackAudioOutput() {
  stop();
}

bool JackAudioOutput::serverAnswers(std::string* why) {
  const JackLibrary* jack = JackLibrary::get();
  if (!jack) {
    if (why) *why = JackLibrary::whyMissing();
    return false;
  }
  jack_status_t status{};
  jack_client_t* probe = jack->jack_client_open("Tindral probe", JackNoStartServer, &status);
  if (!probe) {
    if (why) *why = "no JACK server is running";
    return false;
  }
  jack->jack_client_close(probe);
  return true;
}

bool JackAudioOutput::start(AudioRenderer& renderer) {
  if (thread_.joinable()) return false;
  jack_ = JackLibrary::get();
  if (!jack_) return false;
  renderer_ = &renderer;
  {
    std::lock_guard<std::mutex> lock(wakeLock_);
    stopping_ = false;
  }
  try {
    thread_ = std::thread([this] { supervise(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void JackAudioOutput::stop() {
  {
    std::lock_guard<std::mutex> lock(wakeLock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void JackAudioOutput::supervise() {
  // Waits up to `ms`, ending early when the output stops or the server goes away; false
  // once the output stops.
  const auto wait = [this](int ms) {
    std::unique_lock<std::mutex> lock(wakeLock_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_ || lost_.load(); });
    return !stopping_;
  };
  bool saidMissing = false;
  while (true) {
    {
      std::lock_guard<std::mutex> lock(wakeLock_);
      if (stopping_) break;
    }
    if (!connect()) {
      if (!saidMissing) renderer_->outputStateChanged(OutputState::kNoDevice, 0);
      saidMissing = true;
      if (!wait(kRetryMs)) break;
      continue;
    }
    saidMissing = false;
    // Playing: the server's threads render until it goes away or the output stops. The
    // shutdown notice comes on one of the server's threads, so it is polled for as well,
    // and so are ports that appeared (a keyboard plugged in) to be connected.
    while (!lost_.load() && wait(kStepMs)) {
      if (portsAppeared_.exchange(false) && options_.connect) connectMidiPorts();
    }
    const bool lost = lost_.load();
    disconnect();
    if (!lost) break;
    lost_.store(false);
    if (options_.fallback) {
      fallback_ = options_.fallback();
      if (fallback_ && fallback_->start(*renderer_)) {
        fellBack_.store(true);
        while (wait(kStepMs)) {
        }
        fallback_->stop();
        fallback_.reset();
        break;
      }
      fallback_.reset();
    }
    renderer_->outputStateChanged(OutputState::kNoDevice, 0);
    saidMissing = true;
    if (!wait(kRetryMs)) break;
  }
}

bool JackAudioOutput::connect() {
  jack_status_t status{};
  client_ = jack_->jack_client_open(options_.clientName.c_str(), JackNoStartServer, &status);
  if (!client_) return false;
  left_ = jack_->jack_port_register(client_, "out_L", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  right_ = jack_->jack_port_register(client_, "out_R", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  midi_ = jack_->jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  // Known before the callbacks are set: the server calls the rate callback at once, and
  // that call must find the rate it already has (no second prepare, racing the first).
  const auto rate = static_cast<int32_t>(jack_->jack_get_sample_rate(client_));
  const uint32_t frames = jack_->jack_get_buffer_size(client_);
  sampleRate_.store(rate);
  maxFrames_.store(frames);
  if (rate < 1 || frames < 1 || !left_ || !right_ || !midi_ ||
      jack_->jack_set_process_callback(client_, process, this) != 0 ||
      jack_->jack_set_buffer_size_callback(client_, bufferSizeChanged, this) != 0 ||
      jack_->jack_set_sample_rate_callback(client_, sampleRateChanged, this) != 0) {
    disconnect();
    return false;
  }
  jack_->jack_on_info_shutdown(client_, serverGone, this);
  portsAppeared_.store(false);
  if (options_.connect) jack_->jack_set_port_registration_callback(client_, portRegistered, this);
  lost_.store(false);

  // Prepared before the first process callback, which may come as soon as it is active.
  renderer_->prepareToRender(rate, frames);
  describe();
  renderer_->outputStateChanged(OutputState::kPlaying, rate);
  if (jack_->jack_activate(client_) != 0) {
    disconnect();
    return false;
  }
  if (options_.connect) connectPorts();
  return true;
}

void JackAudioOutput::disconnect() {
  if (!client_) return;
  // After the server went away the client is only closed; deactivating would talk to it.
  if (!lost_.load()) jack_->jack_deactivate(client_);
  jack_->jack_client_close(client_);
  client_ = nullptr;
  left_ = right_ = midi_ = nullptr;
}

void JackAudioOutput::describe() {
  OutputInfo info;
  info.backEnd = "JACK";
  info.sampleRate = sampleRate_.load();
  info.bufferFrames = maxFrames_.load();
  // A rendered block waits one buffer, then as long as the playback port says it takes.
  info.latencyFrames = info.bufferFrames;
  if (const char** ports = jack_->jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                                 JackPortIsPhysical | JackPortIsInput)) {
    if (ports[0])
      if (jack_port_t* playback = jack_->jack_port_by_name(client_, ports[0])) {
        jack_latency_range_t range{};
        jack_->jack_port_get_latency_range(playback, JackPlaybackLatency, &range);
        info.latencyFrames += range.max;
      }
    jack_->jack_free(ports);
  }
  renderer_->outputOpened(info);
}

void JackAudioOutput::connectPorts() {
  // A port the user has already patched elsewhere, or one that went meanwhile, just stays
  // unconnected: patching is never a reason not to play.
  if (const char** ports = jack_->jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                                 JackPortIsPhysical | JackPortIsInput)) {
    if (ports[0]) {
      jack_->jack_connect(client_, jack_->jack_port_name(left_), ports[0]);
      jack_->jack_connect(client_, jack_->jack_port_name(right_), ports[1] ? ports[1] : ports[0]);
    }
    jack_->jack_free(ports);
  }
  connectMidiPorts();
}

void JackAudioOutput::connectMidiPorts() {
  if (const char** ports = jack_->jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                                 JackPortIsPhysical | JackPortIsOutput)) {
    for (const char** port = ports; *port; ++port)
      if (!jack_->jack_port_connected_to(midi_, *port))
        jack_->jack_connect(client_, *port, jack_->jack_port_name(midi_));
    jack_->jack_free(ports);
  }
}

void JackAudioOutput::portRegistered(jack_port_id_t, int registered, void* self) {
  if (registered) static_cast<JackAudioOutput*>(self)->portsAppeared_.store(true);
}

int JackAudioOutput::process(uint32_t frames, void* self) {
  // As a host's audio thread has them: decaying tails never turn into slow denormals.
  ScopedFlushDenormals flushDenormals;
  static_cast<JackAudioOutput*>(self)->renderBlock(frames);
  return 0;
}

void JackAudioOutput::renderBlock(uint32_t frames) {
  auto* left = static_cast<float*>(jack_->jack_port_get_buffer(left_, frames));
  auto* right = static_cast<float*>(jack_->jack_port_get_buffer(right_, frames));
  void* midi = jack_->jack_port_get_buffer(midi_, frames);
  if (!left || !right) return;
  const uint32_t most = std::max<uint32_t>(maxFrames_.load(std::memory_order_relaxed), 1);
  uint32_t done = 0;
  // Renders up to frame `end`, in pieces no longer than the renderer was prepared for.
  const auto renderUpTo = [&](uint32_t end) {
    while (done < end) {
      const uint32_t n = std::min(end - done, most);
      renderer_->render(left + done, right + done, n);
      done += n;
    }
  };
  const uint32_t events = midi ? jack_->jack_midi_get_event_count(midi) : 0;
  for (uint32_t i = 0; i < events; ++i) {
    jack_midi_event_t event{};
    if (jack_->jack_midi_event_get(&event, midi, i) != 0) continue;
    const uint32_t word = midiWordOfBytes(event.buffer, event.size);
    if (word == 0) continue;
    renderUpTo(std::min<uint32_t>(event.time, frames));
    renderer_->renderMidiMessage(word);
  }
  renderUpTo(frames);
}

int JackAudioOutput::bufferSizeChanged(uint32_t frames, void* self) {
  // The server calls this with the graph halted, so the renderer may be prepared anew.
  auto* output = static_cast<JackAudioOutput*>(self);
  if (frames < 1 || frames == output->maxFrames_.load()) return 0;
  output->maxFrames_.store(frames);
  output->renderer_->prepareToRender(output->sampleRate_.load(), frames);
  output->describe();
  output->renderer_->outputStateChanged(OutputState::kPlaying, output->sampleRate_.load());
  return 0;
}

int JackAudioOutput::sampleRateChanged(uint32_t rate, void* self) {
  auto* output = static_cast<JackAudioOutput*>(self);
  const auto r = static_cast<int32_t>(rate);
  if (r < 1 || r == output->sampleRate_.load()) return 0;
  output->sampleRate_.store(r);
  output->renderer_->prepareToRender(r, output->maxFrames_.load());
  output->describe();
  output->renderer_->outputStateChanged(OutputState::kPlaying, r);
  return 0;
}

void JackAudioOutput::serverGone(jack_status_t, const char*, void* self) {
  auto* output = static_cast<JackAudioOutput*>(self);
  output->lost_.store(true);
  output->wake_.notify_all();
}

}  // namespace Tindral::platform
