// Test back ends of the standalone program's devices: a device loop whose openings and
// device streams a test scripts, and a MIDI source the test plays into.
#pragma once

#include "platform/device_loop.h"
#include "platform/midi_input.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Tindral::test {

class ScriptedAudioStream;

// The device loop over scripted devices: each openDefault() takes the next scripted
// device; std::nullopt (or an empty script) means no device. Thread-safe: the test scripts
// while the loop's thread opens. Runs as a back end (start, stop) or step by step on the
// test's thread (playOpening).
class ScriptedAudioOutput : public platform::DeviceLoop {
 public:
  ~ScriptedAudioOutput() override { stop(); }

  struct Device {
    platform::StreamFormat format;
    uint32_t bufferFrames = 480;
  };
  // Called on the loop's thread at every wait, before the stream answers it: the test
  // looks at the stream, sets what the next calls report, or stops the loop.
  using WakeHook = std::function<void(ScriptedAudioStream&)>;

  void addDevice(const Device& device);
  void addNoDevice();
  void setWakeHook(WakeHook hook);
  int openings() const;

  std::unique_ptr<platform::DeviceStream> openDefault() override;

 private:
  mutable std::mutex lock_;
  std::deque<std::optional<Device>> script_;
  WakeHook hook_;
  int openings_ = 0;
};

class ScriptedAudioStream : public platform::DeviceStream {
 public:
  ScriptedAudioStream(const ScriptedAudioOutput::Device& device, ScriptedAudioOutput::WakeHook hook,
                      int opening);

  // What the next calls answer; by default the whole buffer is free at every wake.
  uint32_t freeFrames;
  bool failQuery = false;
  bool failWindow = false;
  // Which opening of the output this is (1 = first).
  int opening;
  // Frames handed over so far, and the bytes of the last window committed.
  int blocks = 0;
  uint64_t framesCommitted = 0;
  uint32_t lastFrames = 0;
  std::vector<unsigned char> lastWindow;

  size_t frameBytes() const;
  // Sample c of frame i of the last window, read in the stream's format (as float for
  // float streams, as the integer value otherwise).
  double sample(uint32_t frame, int32_t channel) const;

  platform::StreamFormat format() const override { return device_.format; }
  uint32_t bufferFrames() const override { return device_.bufferFrames; }
  bool start() override { return true; }
  platform::WaitResult waitForRoom(int timeoutMs) override;
  bool framesFree(uint32_t& frames) override;
  void* beginWindow(uint32_t frames) override;
  bool commitWindow(uint32_t frames) override;

 private:
  ScriptedAudioOutput::Device device_;
  ScriptedAudioOutput::WakeHook hook_;
  std::vector<unsigned char> window_;
};

// MIDI devices by name; a busy one refuses to open. send() delivers a message of an
// opened, started device to its receiver on the calling thread. Devices may be plugged in
// and pulled out (unplug): send() and unplug() take the index in the order plugged, the
// seam's indices count the devices present only.
class TestMidiInputs : public platform::MidiInputs {
 public:
  struct Device {
    std::string name;
    bool busy = false;
    bool present = true;
  };
  explicit TestMidiInputs(std::vector<Device> devices) : devices_(std::move(devices)) {}

  int deviceCount() override;
  std::string deviceName(int index) override { return devices_.at(plugged(index)).name; }
  std::string deviceId(int index) override { return std::to_string(plugged(index)); }
  std::unique_ptr<platform::MidiInputPort> open(int index, platform::MidiReceiver& receiver) override;

  // True when it was delivered (the device is open and started).
  bool send(int index, uint32_t word);
  int openPorts() const { return openPorts_; }
  int openings() const { return openings_; }
  void plug(const Device& device);
  void unplug(int index);
  void setBusy(int index, bool busy) { devices_.at(static_cast<size_t>(index)).busy = busy; }

 private:
  class Port;
  struct State {
    platform::MidiReceiver* receiver = nullptr;
    bool open = false;
    bool started = false;
  };
  size_t plugged(int index) const;  // the seam's index to the plugging order

  std::vector<Device> devices_;
  std::vector<State> states_{devices_.size()};
  int openPorts_ = 0;
  int openings_ = 0;
};

}  // namespace Tindral::test
