// A JACK server for a test: jackd with its dummy driver under a name of the test's own
// (JACK_DEFAULT_SERVER is set to it for the whole test process), started and killed by
// the test, and a client of the test's own that plays MIDI into Tindral and reads its
// audio.
#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Tindral::test {

inline bool waitFor(const std::function<bool()>& condition, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class JackTestServer {
 public:
  // The name is unique per test process and start, so tests run side by side.
  JackTestServer() {
    static int count = 0;
    name_ = "tindral-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    // The probes while the server starts would each print that none answers yet.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
  }
  ~JackTestServer() { kill(); }

  // Waits for a place when the system's limit of servers running at once is reached (tests
  // running side by side), up to a minute. A server that is still running is never given
  // up on before that: on a busy machine it may answer late, and a client (Tindral
  // retrying) may have connected to it meanwhile.
  bool start(int frames = 256) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      if (!spawn(frames)) return false;
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
              .count());
      bool gaveUp = false;
      const bool answers = waitFor(
          [&] {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
              pid_ = -1;  // it gave up (no place free): tried again below
              gaveUp = true;
              return true;
            }
            jack_status_t status{};
            jack_client_t* probe = jack_client_open("probe", JackNoStartServer, &status);
            if (probe) jack_client_close(probe);
            return probe != nullptr;
          },
          std::max(left, 0));
      if (answers && !gaveUp) return true;
      if (!gaveUp) break;  // running a minute without answering: ended below
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    kill();
    return false;
  }
  // SIGSTOP and SIGCONT: a server that hangs, so that every call a client makes to it blocks.
  void pause() {
    if (pid_ > 0 && !paused_) paused_ = ::kill(pid_, SIGSTOP) == 0;
  }
  void resume() {
    if (pid_ > 0 && paused_) ::kill(pid_, SIGCONT);
    paused_ = false;
  }
  void kill() {
    if (pid_ <= 0) return;
    // SIGTERM, as a user ends a server: a SIGKILL would leave its shared memory behind.
    // A paused server is let run first, so that it ends; a running one gets no SIGCONT,
    // which jackd would take for one more signal to end on while it shuts down.
    if (paused_) ::kill(pid_, SIGCONT);
    paused_ = false;
    ::kill(pid_, SIGTERM);
    // A server killed outright sends its clients no notice, and their next call to it may
    // block: it is given long to end by itself on a busy machine.
    if (!waitFor([this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 15000)) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    // The semaphores of clients still connected when the server went stay behind.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored))
      if (entry.path().filename().string().find("_" + name_ + "_") != std::string::npos)
        std::filesystem::remove(entry.path(), ignored);
  }

 private:
  bool spawn(int frames) {
    const std::string period = std::to_string(frames);
    std::vector<std::string> args = {"jackd", "--no-realtime", "-n", name_, "-d", "dummy",
                                     "-r",    "48000",         "-p", period};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) pid_ = -1;
    return spawned == 0;
  }

  std::string name_;
  pid_t pid_ = -1;
  bool paused_ = false;
};

// A client that sends MIDI events at given frames of one cycle into "Tindral:midi_in" and
// keeps what "Tindral:out_L" played from then on. Patched both ways, it and Tindral feed
// each other, so one of them hears the other a cycle late; a sender and a separate
// capturer (started by the sender's cycle) run before and after Tindral in one cycle.
class JackTestClient {
 public:
  struct Event {
    uint32_t frame;
    std::array<uint8_t, 3> bytes;
  };

  explicit JackTestClient(const char* name = "tester", const JackTestClient* startedBy = nullptr)
      : name_(name), startedBy_(startedBy ? startedBy : this) {
    jack_status_t status{};
    client_ =
        jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
    if (!client_) return;
    midiOut_ = jack_port_register(client_, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    audioIn_ = jack_port_register(client_, "in_L", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    captured_.assign(48000 * 4, 0.0f);
    cycleTimes_.assign(captured_.size(), 0);
    jack_set_process_callback(client_, process, this);
    jack_set_xrun_callback(
        client_,
        [](void* self) {
          static_cast<JackTestClient*>(self)->xruns_.fetch_add(1);
          return 0;
        },
        this);
    jack_activate(client_);
  }
  ~JackTestClient() {
    if (client_) jack_client_close(client_);
  }
  bool ok() const { return client_ && midiOut_ && audioIn_; }
  jack_client_t* client() const { return client_; }
  bool patch() { return patchMidi() && patchAudio(); }
  bool patchMidi() { return jack_connect(client_, (name_ + ":keys").c_str(), "Tindral:midi_in") == 0; }
  bool patchAudio() { return jack_connect(client_, "Tindral:out_L", (name_ + ":in_L").c_str()) == 0; }
  // Sends the events in the first cycle that starts with "keys" connected (and the cycle
  // before it too): a connection made just now may not be in the graph of the cycle
  // running meanwhile, where Tindral would read an unconnected port and the events would
  // be lost. Capture starts with that cycle.
  void send(std::vector<Event> events) {
    events_ = std::move(events);
    sentCycle_.store(false);
    pending_.store(true);
  }
  bool sent() const { return sentCycle_.load(); }
  // The cycles this client has run.
  uint64_t cycles() const { return cycles_.load(); }
  uint32_t capturedFrames() const { return capturedFrames_.load(); }
  // The server's frame time (jack_last_frame_time) of each cycle captured, in order: a
  // cycle this client missed, or one it ran late in, shows as a step other than a buffer.
  uint32_t capturedCycles() const { return capturedCycles_.load(); }
  const std::vector<jack_nframes_t>& cycleTimes() const { return cycleTimes_; }
  // Cycles the server reported late (a client missed its time: what it played is lost).
  int xruns() const { return xruns_.load(); }
  const std::vector<float>& captured() const { return captured_; }

 private:
  static int process(jack_nframes_t frames, void* self) {
    auto* c = static_cast<JackTestClient*>(self);
    void* midi = jack_port_get_buffer(c->midiOut_, frames);
    jack_midi_clear_buffer(midi);
    // The graph of this cycle is the one the server switched to as it began, the same
    // for every client of the cycle.
    const bool connected = jack_port_connected(c->midiOut_) > 0;
    const bool connectedBefore = c->wasConnected_;
    c->wasConnected_ = connected;
    c->cycles_.fetch_add(1);
    if (c->pending_.load() && connected && connectedBefore) {
      for (const Event& e : c->events_) jack_midi_event_write(midi, e.frame, e.bytes.data(), 3);
      c->pending_.store(false);
      c->sentCycle_.store(true);
    }
    if (c->startedBy_->sent()) {
      const auto* in = static_cast<const float*>(jack_port_get_buffer(c->audioIn_, frames));
      uint32_t at = c->capturedFrames_.load();
      for (uint32_t i = 0; i < frames && at < c->captured_.size(); ++i) c->captured_[at++] = in[i];
      c->capturedFrames_.store(at);
      const uint32_t cycle = c->capturedCycles_.load();
      if (cycle < c->cycleTimes_.size()) {
        c->cycleTimes_[cycle] = jack_last_frame_time(c->client_);
        c->capturedCycles_.store(cycle + 1);
      }
    }
    return 0;
  }

  std::string name_;
  const JackTestClient* startedBy_;
  jack_client_t* client_ = nullptr;
  jack_port_t* midiOut_ = nullptr;
  jack_port_t* audioIn_ = nullptr;
  std::vector<Event> events_;
  std::atomic<bool> pending_{false};
  std::atomic<bool> sentCycle_{false};
  bool wasConnected_ = false;  // the process thread
  std::atomic<uint64_t> cycles_{0};
  std::vector<float> captured_;
  std::atomic<uint32_t> capturedFrames_{0};
  std::vector<jack_nframes_t> cycleTimes_;
  std::atomic<uint32_t> capturedCycles_{0};
  std::atomic<int> xruns_{0};
};

}  // namespace Tindral::test
