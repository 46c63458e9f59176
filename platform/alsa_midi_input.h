// MIDI input through the ALSA sequencer. Every readable, subscribable port a player may
// play from is a device (see isKeyboardPort), named by its port name; opening it
// subscribes the program's own input port to it, and a refused subscription means busy.
// One thread reads the sequencer, turns each event into the three-byte channel message it
// stands for, and marks the change descriptor when the system announces a port or client
// that came or went.
#pragma once

#include "platform/midi_input.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _snd_seq snd_seq_t;

namespace Tindral::platform {

class AlsaMidiInputs : public MidiInputs {
 public:
  // clientName: how the program appears to other sequencer clients.
  explicit AlsaMidiInputs(const std::string& clientName = "Tindral");
  ~AlsaMidiInputs() override;  // every port it opened must be gone by then
  AlsaMidiInputs(const AlsaMidiInputs&) = delete;
  AlsaMidiInputs& operator=(const AlsaMidiInputs&) = delete;

  // False when there is no sequencer (no /dev/snd/seq): then there are no devices.
  bool available() const { return input_ != nullptr; }
  // The program's own sequencer client and input port (for tests and tools).
  int clientId() const { return clientId_; }
  int portId() const { return portId_; }

  int deviceCount() override;
  std::string deviceName(int index) override;
  std::string deviceId(int index) override;
  std::unique_ptr<MidiInputPort> open(int index, MidiReceiver& receiver) override;
  int changeFd() override { return changeFd_; }
  bool takeChanges() override;

 private:
  class Port;
  struct Source {
    int client = 0;
    int port = 0;
    std::string name;
  };
  struct Route {
    int client = 0;
    int port = 0;
    MidiReceiver* receiver = nullptr;
    bool started = false;
  };

  void scan();
  void readLoop();
  void deliver(int client, int port, uint32_t word);
  void setStarted(int client, int port, bool started);
  void disconnect(int client, int port);

  snd_seq_t* input_ = nullptr;    // read by the reader thread only
  snd_seq_t* control_ = nullptr;  // enumeration and subscriptions, UI thread
  int clientId_ = -1;
  int controlClientId_ = -1;
  int portId_ = -1;
  int wakeFd_ = -1;
  int changeFd_ = -1;  // an eventfd the reader thread counts announcements on
  std::vector<Source> sources_;
  std::mutex routesLock_;
  std::vector<Route> routes_;
  std::thread reader_;
};

// A sequencer port as the choice of keyboards sees it.
struct SequencerPort {
  int client = 0;
  bool kernelClient = false;  // a driver's client (a card, the through port), not a program
  unsigned type = 0;          // SND_SEQ_PORT_TYPE_* bits
  unsigned capabilities = 0;  // SND_SEQ_PORT_CAP_* bits
};
// Whether a port counts as a keyboard: readable and open to subscription, and either a
// program's (a virtual keyboard, a sequencer) or a driver's hardware port. A driver's
// port that is no hardware, as the kernel's "Midi Through", only echoes what others send
// and is left out; so is the system client's timer and announcement.
bool isKeyboardPort(const SequencerPort& port);
// Whether a sequencer event announces a client or port that came, went or changed.
bool isAnnouncement(const void* event);

// The channel message word of one sequencer event, or 0 for events that are none
// (system messages, port and client announcements, ...). Takes a snd_seq_event_t.
uint32_t midiWordOfSequencerEvent(const void* event);

}  // namespace Tindral::platform
