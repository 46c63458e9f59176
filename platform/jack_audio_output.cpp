// JackAudioOutput: the connection to the server, its process callback (the block split at
// each MIDI event's frame), the reconnection after the server went away, the fallback.
#include "platform/jack_audio_output.h"

#include "engine/flush_denormals.h"
#include "platform/jack_library.h"
#include "platform/jack_renderer_guard.h"
#include "platform/midi_input.h"

#include <jack/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>

namespace Tindral::platform {

struct JackAudioOutput::Shared {
  Shared(const JackLibrary& library, JackOptions opts, AudioRenderer& target)
      : jack(library), options(std::move(opts)), renderer(target) {}

  // The supervising thread: connects, watches for the server going away, reconnects.
  void supervise();
  bool connect();
  void disconnect();
  void describe();
  void connectPorts();
  // The MIDI input to every physical MIDI output it is not connected to yet.
  void connectMidiPorts();
  // Waits up to `ms`, ending early when the output stops or the server goes away; false
  // once the output stops.
  bool wait(int ms);
  bool stopRequested();

  // --- the server's threads; `self` is the Shared, alive while its client is open
  static int process(uint32_t frames, void* self);
  static int bufferSizeChanged(uint32_t frames, void* self);
  static int sampleRateChanged(uint32_t rate, void* self);
  static void serverGone(jack_status_t code, const char* reason, void* self);
  // A port came or went. On the server's notification thread, where no server call may be
  // made: it only leaves word for the supervising thread, which connects.
  static void portRegistered(jack_port_id_t port, int registered, void* self);
  void renderBlock(uint32_t frames);

  const JackLibrary& jack;
  const JackOptions options;
  // Every call into the program's renderer goes through it, the fallback's too.
  JackRendererGuard renderer;

  std::mutex wakeLock;
  std::condition_variable wake;
  bool stopping = false;          // under wakeLock
  bool finished = false;          // under wakeLock: the supervising thread is done
  std::atomic<bool> lost{false};  // the server shut the client down
  std::atomic<bool> portsAppeared{false};
  std::atomic<bool> fellBack{false};
  std::unique_ptr<AudioOutput> fallback;  // the supervising thread

  // The connection; made and closed on the supervising thread, used by the server's
  // threads while active.
  jack_client_t* client = nullptr;
  jack_port_t* left = nullptr;
  jack_port_t* right = nullptr;
  jack_port_t* midi = nullptr;
  std::atomic<int32_t> sampleRate{0};
  std::atomic<uint32_t> maxFrames{0};  // what the renderer was prepared for
};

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
  const JackLibrary* jack = JackLibrary::get();
  if (!jack) return false;
  shared_ = std::make_shared<Shared>(*jack, options_, renderer);
  try {
    // The thread holds the shared state itself: left behind by stop(), it (and the
    // callbacks of its client) may outlive the output.
    thread_ = std::thread([shared = shared_] {
      shared->supervise();
      {
        std::lock_guard<std::mutex> lock(shared->wakeLock);
        shared->finished = true;
      }
      shared->wake.notify_all();
    });
  } catch (const std::system_error&) {
    shared_.reset();
    return false;
  }
  return true;
}

void JackAudioOutput::stop() {
  if (!shared_) return;
  bool finished = false;
  {
    std::unique_lock<std::mutex> lock(shared_->wakeLock);
    shared_->stopping = true;
    shared_->wake.notify_all();
    finished = shared_->wake.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                      [this] { return shared_->finished; });
  }
  if (finished) {
    thread_.join();
  } else {
    // Stuck in libjack. Once closed, the renderer is reached by nothing of this output
    // any more; the thread ends by itself if libjack ever returns.
    shared_->renderer.close();
    thread_.detach();
  }
  shared_.reset();
}

bool JackAudioOutput::fellBack() const {
  return shared_ && shared_->fellBack.load();
}

bool JackAudioOutput::Shared::wait(int ms) {
  std::unique_lock<std::mutex> lock(wakeLock);
  wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping || lost.load(); });
  return !stopping;
}

bool JackAudioOutput::Shared::stopRequested() {
  std::lock_guard<std::mutex> lock(wakeLock);
  return stopping;
}

void JackAudioOutput::Shared::supervise() {
  bool saidMissing = false;
  while (true) {
    if (stopRequested()) break;
    if (!connect()) {
      if (stopRequested()) break;
      if (!saidMissing) renderer.outputStateChanged(OutputState::kNoDevice, 0);
      saidMissing = true;
      if (!wait(kRetryMs)) break;
      continue;
    }
    saidMissing = false;
    // Playing: the server's threads render until it goes away or the output stops. The
    // shutdown notice comes on one of the server's threads, so it is polled for as well,
    // and so are ports that appeared (a keyboard plugged in) to be connected.
    while (!lost.load() && wait(kStepMs)) {
      if (portsAppeared.exchange(false) && options.connect) connectMidiPorts();
    }
    const bool serverWent = lost.load();
    disconnect();
    if (!serverWent) break;
    lost.store(false);
    if (options.fallback) {
      fallback = options.fallback();
      if (fallback && fallback->start(renderer)) {
        fellBack.store(true);
        while (wait(kStepMs)) {
        }
        fallback->stop();
        fallback.reset();
        break;
      }
      fallback.reset();
    }
    renderer.outputStateChanged(OutputState::kNoDevice, 0);
    saidMissing = true;
    if (!wait(kRetryMs)) break;
  }
}

bool JackAudioOutput::Shared::connect() {
  jack_status_t status{};
  client = jack.jack_client_open(options.clientName.c_str(), JackNoStartServer, &status);
  if (!client) return false;
  // An open that took long (a server that hangs) may return after stop() gave up on it.
  if (stopRequested()) {
    disconnect();
    return false;
  }
  left = jack.jack_port_register(client, "out_L", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  right = jack.jack_port_register(client, "out_R", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  midi = jack.jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  // Known before the callbacks are set: the server calls the rate callback at once, and
  // that call must find the rate it already has (no second prepare, racing the first).
  const auto rate = static_cast<int32_t>(jack.jack_get_sample_rate(client));
  const uint32_t frames = jack.jack_get_buffer_size(client);
  sampleRate.store(rate);
  maxFrames.store(frames);
  if (rate < 1 || frames < 1 || !left || !right || !midi ||
      jack.jack_set_process_callback(client, process, this) != 0 ||
      jack.jack_set_buffer_size_callback(client, bufferSizeChanged, this) != 0 ||
      jack.jack_set_sample_rate_callback(client, sampleRateChanged, this) != 0) {
    disconnect();
    return false;
  }
  jack.jack_on_info_shutdown(client, serverGone, this);
  portsAppeared.store(false);
  if (options.connect) jack.jack_set_port_registration_callback(client, portRegistered, this);
  lost.store(false);

  // Prepared before the first process callback, which may come as soon as it is active.
  renderer.prepareToRender(rate, frames);
  describe();
  renderer.outputStateChanged(OutputState::kPlaying, rate);
  if (jack.jack_activate(client) != 0) {
    disconnect();
    return false;
  }
  if (options.connect) connectPorts();
  return true;
}

void JackAudioOutput::Shared::disconnect() {
  if (!client) return;
  // After the server went away the client is only closed; deactivating would talk to it.
  if (!lost.load()) jack.jack_deactivate(client);
  jack.jack_client_close(client);
  client = nullptr;
  left = right = midi = nullptr;
}

void JackAudioOutput::Shared::describe() {
  OutputInfo info;
  info.backEnd = "JACK";
  info.sampleRate = sampleRate.load();
  info.bufferFrames = maxFrames.load();
  // A rendered block waits one buffer, then as long as the playback port says it takes.
  info.latencyFrames = info.bufferFrames;
  if (const char** ports = jack.jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsPhysical | JackPortIsInput)) {
    if (ports[0])
      if (jack_port_t* playback = jack.jack_port_by_name(client, ports[0])) {
        jack_latency_range_t range{};
        jack.jack_port_get_latency_range(playback, JackPlaybackLatency, &range);
        info.latencyFrames += range.max;
      }
    jack.jack_free(ports);
  }
  renderer.outputOpened(info);
}

void JackAudioOutput::Shared::connectPorts() {
  // A port the user has already patched elsewhere, or one that went meanwhile, just stays
  // unconnected: patching is never a reason not to play.
  if (const char** ports = jack.jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsPhysical | JackPortIsInput)) {
    if (ports[0]) {
      jack.jack_connect(client, jack.jack_port_name(left), ports[0]);
      jack.jack_connect(client, jack.jack_port_name(right), ports[1] ? ports[1] : ports[0]);
    }
    jack.jack_free(ports);
  }
  connectMidiPorts();
}

void JackAudioOutput::Shared::connectMidiPorts() {
  if (const char** ports = jack.jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                               JackPortIsPhysical | JackPortIsOutput)) {
    for (const char** port = ports; *port; ++port)
      if (!jack.jack_port_connected_to(midi, *port))
        jack.jack_connect(client, *port, jack.jack_port_name(midi));
    jack.jack_free(ports);
  }
}

void JackAudioOutput::Shared::portRegistered(jack_port_id_t, int registered, void* self) {
  if (registered) static_cast<Shared*>(self)->portsAppeared.store(true);
}

int JackAudioOutput::Shared::process(uint32_t frames, void* self) {
  // As a host's audio thread has them: decaying tails never turn into slow denormals.
  ScopedFlushDenormals flushDenormals;
  static_cast<Shared*>(self)->renderBlock(frames);
  return 0;
}

void JackAudioOutput::Shared::renderBlock(uint32_t frames) {
  auto* leftOut = static_cast<float*>(jack.jack_port_get_buffer(left, frames));
  auto* rightOut = static_cast<float*>(jack.jack_port_get_buffer(right, frames));
  void* midiIn = jack.jack_port_get_buffer(midi, frames);
  if (!leftOut || !rightOut) return;
  if (renderer.closed()) {
    // A client stop() could not close: it plays silence, and nothing of the program.
    std::fill(leftOut, leftOut + frames, 0.0f);
    std::fill(rightOut, rightOut + frames, 0.0f);
    return;
  }
  const uint32_t most = std::max<uint32_t>(maxFrames.load(std::memory_order_relaxed), 1);
  uint32_t done = 0;
  // Renders up to frame `end`, in pieces no longer than the renderer was prepared for.
  const auto renderUpTo = [&](uint32_t end) {
    while (done < end) {
      const uint32_t n = std::min(end - done, most);
      renderer.render(leftOut + done, rightOut + done, n);
      done += n;
    }
  };
  const uint32_t events = midiIn ? jack.jack_midi_get_event_count(midiIn) : 0;
  for (uint32_t i = 0; i < events; ++i) {
    jack_midi_event_t event{};
    if (jack.jack_midi_event_get(&event, midiIn, i) != 0) continue;
    const uint32_t word = midiWordOfBytes(event.buffer, event.size);
    if (word == 0) continue;
    renderUpTo(std::min<uint32_t>(event.time, frames));
    renderer.renderMidiMessage(word);
  }
  renderUpTo(frames);
}

int JackAudioOutput::Shared::bufferSizeChanged(uint32_t frames, void* self) {
  // The server calls this with the graph halted, so the renderer may be prepared anew.
  auto* output = static_cast<Shared*>(self);
  if (frames < 1 || frames == output->maxFrames.load()) return 0;
  output->maxFrames.store(frames);
  output->renderer.prepareToRender(output->sampleRate.load(), frames);
  output->describe();
  output->renderer.outputStateChanged(OutputState::kPlaying, output->sampleRate.load());
  return 0;
}

int JackAudioOutput::Shared::sampleRateChanged(uint32_t rate, void* self) {
  auto* output = static_cast<Shared*>(self);
  const auto r = static_cast<int32_t>(rate);
  if (r < 1 || r == output->sampleRate.load()) return 0;
  output->sampleRate.store(r);
  output->renderer.prepareToRender(r, output->maxFrames.load());
  output->describe();
  output->renderer.outputStateChanged(OutputState::kPlaying, r);
  return 0;
}

void JackAudioOutput::Shared::serverGone(jack_status_t, const char*, void* self) {
  auto* output = static_cast<Shared*>(self);
  output->lost.store(true);
  output->wake.notify_all();
}

}  // namespace Tindral::platform
