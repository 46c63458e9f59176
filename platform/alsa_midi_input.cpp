// AlsaMidiInputs: enumeration, subscriptions and the reader thread.
#include "platform/alsa_midi_input.h"
#include "platform/alsa_quiet.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace Tindral::platform {

namespace {

// Lists the sequencer ports that can send to the program, subscribes to chosen ones and passes
// their events to receivers as MIDI words. The reader thread reads from input_, while control_
// serves queries and subscriptions made by callers. open adds a route and subscribes, start lets
// that route deliver, and destroying the Port undoes both; routesLock_ guards the routes, which
// the reader thread shares. Announcements raise changeFd_ instead of reaching receivers;
// takeChanges reports them, and deviceCount rebuilds the list that device indexes refer to.
constexpr unsigned kReadableCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;

// Keeps a data byte below 0x80, so it cannot look like a status byte. Values are cut, not limited:
// 200 becomes 72.
uint8_t low7(int v) {
  return static_cast<uint8_t>(v & 0x7F);
}

}  // namespace

// Returns 0 for an event it does not translate, which readLoop takes as nothing to deliver. The
// note and control references name members of one union, so the event type decides which of them
// may be read.
uint32_t midiWordOfSequencerEvent(const void* raw) {
  const auto* ev = static_cast<const snd_seq_event_t*>(raw);
  const auto& n = ev->data.note;
  const auto& c = ev->data.control;
  const auto channel = [](unsigned ch) { return static_cast<uint8_t>(ch & 0x0F); };
  switch (ev->type) {
    case SND_SEQ_EVENT_NOTEON:
      return midiWord(0x90 | channel(n.channel), low7(n.note), low7(n.velocity));
    case SND_SEQ_EVENT_NOTEOFF:
      return midiWord(0x80 | channel(n.channel), low7(n.note), low7(n.velocity));
    case SND_SEQ_EVENT_KEYPRESS:
      return midiWord(0xA0 | channel(n.channel), low7(n.note), low7(n.velocity));
    case SND_SEQ_EVENT_CONTROLLER:
      return midiWord(0xB0 | channel(c.channel), low7(static_cast<int>(c.param)), low7(c.value));
    case SND_SEQ_EVENT_PGMCHANGE:
      return midiWord(0xC0 | channel(c.channel), low7(c.value), 0);
    case SND_SEQ_EVENT_CHANPRESS:
      return midiWord(0xD0 | channel(c.channel), low7(c.value), 0);
    case SND_SEQ_EVENT_PITCHBEND: {
      // The sequencer centres the bend on 0 (-8192..8191); the message on 8192.
      int v = std::clamp(c.value + 8192, 0, 16383);
      // The low seven bits go first. A centred bend of 0 becomes 8192, sent as 0 and 64; the top,
      // 8191, becomes 16383, sent as 127 and 127.
      return midiWord(0xE0 | channel(c.channel), low7(v), low7(v >> 7));
    }
    default:
      return 0;
  }
}

bool isKeyboardPort(const SequencerPort& port) {
  if (port.client == SND_SEQ_CLIENT_SYSTEM) return false;
  // Both bits are needed: the port must be readable and also open to subscription.
  if ((port.capabilities & kReadableCaps) != kReadableCaps ||
      (port.capabilities & SND_SEQ_PORT_CAP_NO_EXPORT))
    return false;
  // Ports of user-space clients pass as they are; a kernel client's port must be marked as
  // hardware.
  return !port.kernelClient || (port.type & SND_SEQ_PORT_TYPE_HARDWARE);
}

bool isAnnouncement(const void* raw) {
  switch (static_cast<const snd_seq_event_t*>(raw)->type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE:
      return true;
    default:
      return false;
  }
}

// An opened device: a subscription of the program's port to the device's port.
class AlsaMidiInputs::Port : public MidiInputPort {
 public:
  Port(AlsaMidiInputs& owner, int client, int port) : owner_(owner), client_(client), port_(port) {}
  ~Port() override { owner_.disconnect(client_, port_); }
  // Only the route's flag changes. The subscription stays in place, so messages arriving while
  // stopped are dropped, not kept for later.
  void start() override { owner_.setStarted(client_, port_, true); }
  void stop() override { owner_.setStarted(client_, port_, false); }

 private:
  // The owner must outlive its Ports, because their destructors call back into it.
  AlsaMidiInputs& owner_;
  int client_;
  int port_;
};

// If a step before the announcement subscription fails, both handles end up null and no thread
// runs: scans then find nothing and open returns null. The reader starts last because it uses the
// handles, ids and descriptors set up before it.
AlsaMidiInputs::AlsaMidiInputs(const std::string& clientName) {
  silenceAlsaErrors();
  // Non-blocking, so readLoop can drain the waiting events and return to poll, where it also
  // watches wakeFd_.
  if (snd_seq_open(&input_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
    input_ = nullptr;
    return;
  }
  if (snd_seq_open(&control_, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
    control_ = nullptr;
    snd_seq_close(std::exchange(input_, nullptr));
    return;
  }
  snd_seq_set_client_name(input_, clientName.c_str());
  snd_seq_set_client_name(control_, (clientName + " control").c_str());
  clientId_ = snd_seq_client_id(input_);
  controlClientId_ = snd_seq_client_id(control_);
  // Capabilities are named from the other clients' side: they write to this port, and the program
  // reads what arrives.
  portId_ =
      snd_seq_create_simple_port(input_, "MIDI In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  changeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (portId_ < 0 || wakeFd_ < 0 || changeFd_ < 0) {
    // Each handle is reset as it is closed, because the destructor tests the same fields and would
    // otherwise close it twice.
    if (wakeFd_ >= 0) ::close(std::exchange(wakeFd_, -1));
    if (changeFd_ >= 0) ::close(std::exchange(changeFd_, -1));
    snd_seq_close(std::exchange(input_, nullptr));
    snd_seq_close(std::exchange(control_, nullptr));
    return;
  }
  // The system's announcements of clients and ports that come and go: keyboards plugged
  // in while the program runs. Without them (refused), devices are those of the start.
  snd_seq_connect_from(input_, portId_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  reader_ = std::thread([this] { readLoop(); });
}

AlsaMidiInputs::~AlsaMidiInputs() {
  // The thread must be woken and joined before anything is closed, since it polls wakeFd_ and
  // reads input_ until it returns.
  if (reader_.joinable()) {
    uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    reader_.join();
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
  if (changeFd_ >= 0) ::close(changeFd_);
  if (control_) snd_seq_close(control_);
  if (input_) snd_seq_close(input_);
}

void AlsaMidiInputs::scan() {
  sources_.clear();
  if (!control_) return;
  snd_seq_client_info_t* client = nullptr;
  snd_seq_port_info_t* port = nullptr;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  // -1 places the query before the first client, and the same is done for the ports of each client
  // below.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(control_, client) >= 0) {
    int id = snd_seq_client_info_get_client(client);
    // The program's own clients are not played from.
    if (id == clientId_ || id == controlClientId_) continue;
    const bool kernel = snd_seq_client_info_get_type(client) == SND_SEQ_KERNEL_CLIENT;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(control_, port) >= 0) {
      if (!isKeyboardPort(
              {id, kernel, snd_seq_port_info_get_type(port), snd_seq_port_info_get_capability(port)}))
        continue;
      sources_.push_back({id, snd_seq_port_info_get_port(port), snd_seq_port_info_get_name(port)});
    }
  }
}

// Rescans on every call, so an index obtained earlier may now mean another device. deviceName,
// deviceId and open use the last scan as it stands.
int AlsaMidiInputs::deviceCount() {
  scan();
  return static_cast<int>(sources_.size());
}

std::string AlsaMidiInputs::deviceName(int index) {
  if (index < 0 || static_cast<size_t>(index) >= sources_.size()) return {};
  return sources_[static_cast<size_t>(index)].name;
}

std::string AlsaMidiInputs::deviceId(int index) {
  if (index < 0 || static_cast<size_t>(index) >= sources_.size()) return {};
  const Source& s = sources_[static_cast<size_t>(index)];
  // Client 20, port 0, named Keys gives "20:0 Keys", so two devices with the same name still
  // differ.
  return std::to_string(s.client) + ":" + std::to_string(s.port) + " " + s.name;
}

bool AlsaMidiInputs::takeChanges() {
  uint64_t count = 0;
  // Reading an eventfd returns its count and resets it to zero, so several announcements give a
  // single true. With none pending the read fails at once and the answer is false.
  return changeFd_ >= 0 && ::read(changeFd_, &count, sizeof count) == sizeof count && count > 0;
}

std::unique_ptr<MidiInputPort> AlsaMidiInputs::open(int index, MidiReceiver& receiver) {
  if (!control_ || index < 0 || static_cast<size_t>(index) >= sources_.size()) return nullptr;
  const Source source = sources_[static_cast<size_t>(index)];
  {
    // The route exists before the subscription, so no early message is lost to a race.
    std::lock_guard<std::mutex> lock(routesLock_);
    // The route starts out stopped; nothing reaches the receiver until start is called on the
    // Port.
    routes_.push_back({source.client, source.port, &receiver, false});
  }
  snd_seq_port_subscribe_t* sub = nullptr;
  snd_seq_port_subscribe_alloca(&sub);
  snd_seq_addr_t sender{static_cast<unsigned char>(source.client), static_cast<unsigned char>(source.port)};
  snd_seq_addr_t dest{static_cast<unsigned char>(clientId_), static_cast<unsigned char>(portId_)};
  snd_seq_port_subscribe_set_sender(sub, &sender);
  snd_seq_port_subscribe_set_dest(sub, &dest);
  // Made through control_ although the destination belongs to input_, which leaves that handle to
  // the reader thread.
  if (snd_seq_subscribe_port(control_, sub) < 0) {
    std::lock_guard<std::mutex> lock(routesLock_);
    routes_.pop_back();
    return nullptr;
  }
  return std::make_unique<Port>(*this, source.client, source.port);
}

void AlsaMidiInputs::setStarted(int client, int port, bool started) {
  // deliver holds the same lock, so once a stop returns, no message is still on its way to that
  // receiver.
  std::lock_guard<std::mutex> lock(routesLock_);
  for (Route& r : routes_)
    if (r.client == client && r.port == port) r.started = started;
}

void AlsaMidiInputs::disconnect(int client, int port) {
  // A port that has vanished took its subscription with it; the refusal is harmless.
  snd_seq_port_subscribe_t* sub = nullptr;
  snd_seq_port_subscribe_alloca(&sub);
  snd_seq_addr_t sender{static_cast<unsigned char>(client), static_cast<unsigned char>(port)};
  snd_seq_addr_t dest{static_cast<unsigned char>(clientId_), static_cast<unsigned char>(portId_)};
  snd_seq_port_subscribe_set_sender(sub, &sender);
  snd_seq_port_subscribe_set_dest(sub, &dest);
  snd_seq_unsubscribe_port(control_, sub);
  // Waits for a delivery under way, so the receiver may be destroyed once this returns.
  std::lock_guard<std::mutex> lock(routesLock_);
  std::erase_if(routes_, [&](const Route& r) { return r.client == client && r.port == port; });
}

// Runs on the reader thread. A receiver must not start, stop, open or close a port from
// midiMessage, since the lock is not recursive, and a slow one delays every other device.
void AlsaMidiInputs::deliver(int client, int port, uint32_t word) {
  // Held while delivering, so a port being closed never has a message in flight.
  std::lock_guard<std::mutex> lock(routesLock_);
  for (const Route& r : routes_)
    if (r.client == client && r.port == port && r.started) r.receiver->midiMessage(word);
}

void AlsaMidiInputs::readLoop() {
  int count = snd_seq_poll_descriptors_count(input_, POLLIN);
  // Slot 0 is the wake descriptor and the rest belong to ALSA; a negative count leaves the wake
  // slot alone.
  std::vector<pollfd> fds(static_cast<size_t>(std::max(count, 0)) + 1);
  fds[0] = {wakeFd_, POLLIN, 0};
  if (count > 0) snd_seq_poll_descriptors(input_, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
  for (;;) {
    for (pollfd& p : fds) p.revents = 0;
    if (poll(fds.data(), static_cast<nfds_t>(fds.size()), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before any events are read, so a steady stream of MIDI cannot put off shutdown for
    // long.
    if (fds[0].revents) return;
    snd_seq_event_t* ev = nullptr;
    int result;
    // One wake-up may stand for many events, so they are read until the queue reports an error,
    // normally -EAGAIN when it is empty.
    while ((result = snd_seq_event_input(input_, &ev)) >= 0 || result == -ENOSPC) {
      // -ENOSPC: the input buffer overran and events were lost; reading goes on.
      if (result < 0 || !ev) continue;
      if (isAnnouncement(ev)) {
        uint64_t one = 1;
        (void)!::write(changeFd_, &one, sizeof one);
        continue;
      }
      if (uint32_t word = midiWordOfSequencerEvent(ev)) deliver(ev->source.client, ev->source.port, word);
    }
  }
}

}  // namespace Tindral::platform
