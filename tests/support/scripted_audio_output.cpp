// The scripted audio output and the test MIDI source.
#include "tests/support/scripted_audio_output.h"

#include <algorithm>
#include <cstring>

namespace Tindral::test {

void ScriptedAudioOutput::addDevice(const Device& device) {
  std::lock_guard<std::mutex> lock(lock_);
  // Joins the end of the script, while openDefault takes from the front, so devices open in the
  // order they were added.
  script_.emplace_back(device);
}

void ScriptedAudioOutput::addNoDevice() {
  std::lock_guard<std::mutex> lock(lock_);
  // A scripted failure: one opening finds no device, and the entries after it still get their
  // turn.
  script_.emplace_back(std::nullopt);
}

void ScriptedAudioOutput::setWakeHook(WakeHook hook) {
  std::lock_guard<std::mutex> lock(lock_);
  // Each stream receives a copy of the hook when it is opened, so a new hook affects later
  // openings only.
  hook_ = std::move(hook);
}

int ScriptedAudioOutput::openings() const {
  std::lock_guard<std::mutex> lock(lock_);
  return openings_;
}

std::unique_ptr<platform::DeviceStream> ScriptedAudioOutput::openDefault() {
  std::lock_guard<std::mutex> lock(lock_);
  // Counts attempts, so openings that return no device are included, and the number given to a
  // stream is its place among all attempts.
  ++openings_;
  if (script_.empty()) return nullptr;
  // Copied out first, because pop_front destroys the entry.
  std::optional<Device> next = script_.front();
  script_.pop_front();
  if (!next) return nullptr;
  return std::make_unique<ScriptedAudioStream>(*next, hook_, openings_);
}

ScriptedAudioStream::ScriptedAudioStream(const ScriptedAudioOutput::Device& device,
                                         ScriptedAudioOutput::WakeHook hook, int openingNumber)
    : freeFrames(device.bufferFrames), opening(openingNumber), device_(device), hook_(std::move(hook)) {
  // Both windows sized once, so handing frames over allocates nothing.
  const size_t bytes = frameBytes() * device.bufferFrames;
  window_.assign(bytes, 0);
  lastWindow.assign(bytes, 0);
}

size_t ScriptedAudioStream::frameBytes() const {
  // Falls back to 8 bytes when the format has no positive sample size, so the windows still have
  // room. Stereo 16-bit audio gives 2 * 2 = 4 bytes a frame.
  int bytes = platform::bytesPerSample(device_.format.sample);
  return static_cast<size_t>(bytes > 0 ? bytes : 8) * static_cast<size_t>(device_.format.channels);
}

double ScriptedAudioStream::sample(uint32_t frame, int32_t channel) const {
  const size_t bytes = frameBytes() / static_cast<size_t>(device_.format.channels);
  // Channels are interleaved: in stereo 16-bit audio, frame 3 of channel 1 starts at byte 3 * 4 +
  // 1 * 2 = 14. Neither argument is range-checked, and frames past lastFrames still hold older
  // data or the initial zeros.
  const unsigned char* p = lastWindow.data() + frame * frameBytes() + static_cast<size_t>(channel) * bytes;
  switch (device_.format.sample) {
    case platform::SampleFormat::kFloat32: {
      float f;
      // Copied rather than read through a cast pointer, which keeps to the aliasing and alignment
      // rules.
      std::memcpy(&f, p, 4);
      return f;
    }
    case platform::SampleFormat::kInt32: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case platform::SampleFormat::kInt24Packed: {
      // Puts the three bytes together with the lowest first, then extends the sign by hand: FF FF
      // FF gives 0xFFFFFF, and subtracting 0x1000000 makes it -1.
      int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
      if (v & 0x800000) v -= 0x1000000;
      return v;
    }
    case platform::SampleFormat::kInt16: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case platform::SampleFormat::kOther:
      break;
  }
  return 0;
}

// Never really waits and ignores the time-out. The hook runs with no lock of the output held, so
// it may add devices or change the hook without a deadlock.
platform::WaitResult ScriptedAudioStream::waitForRoom(int) {
  if (hook_) hook_(*this);
  return platform::WaitResult::kRoom;
}

bool ScriptedAudioStream::framesFree(uint32_t& frames) {
  if (failQuery) return false;
  frames = freeFrames;
  return true;
}

void* ScriptedAudioStream::beginWindow(uint32_t frames) {
  // Refuses more frames than the buffer has, which also keeps the later copy in commitWindow
  // within both windows.
  if (failWindow || frames > device_.bufferFrames) return nullptr;
  return window_.data();
}

bool ScriptedAudioStream::commitWindow(uint32_t frames) {
  // Keeps a copy, because the next beginWindow hands out the same memory again. Only the committed
  // frames are replaced.
  std::memcpy(lastWindow.data(), window_.data(), frames * frameBytes());
  lastFrames = frames;
  framesCommitted += frames;
  ++blocks;
  return true;
}

// An open connection to one device. It refers to its owner, which must outlive it, and keeps the
// position in plugging order; that position stays valid because devices are only appended and
// never erased.
class TestMidiInputs::Port : public platform::MidiInputPort {
 public:
  Port(TestMidiInputs& owner, size_t index) : owner_(owner), index_(index) {}
  ~Port() override {
    // Clears receiver, open and started together, so the device can be opened again.
    owner_.states_[index_] = {};
    --owner_.openPorts_;
  }
  void start() override { owner_.states_[index_].started = true; }
  void stop() override { owner_.states_[index_].started = false; }

 private:
  TestMidiInputs& owner_;
  size_t index_;
};

int TestMidiInputs::deviceCount() {
  return static_cast<int>(
      std::count_if(devices_.begin(), devices_.end(), [](const Device& d) { return d.present; }));
}

size_t TestMidiInputs::plugged(int index) const {
  // Counts index down over present devices only. With present flags yes, no, yes, index 1 drops to
  // 0 at the first device, skips the second and returns position 2. When nothing matches, the
  // result is the device count, which open treats as no device.
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].present && index-- == 0) return i;
  return devices_.size();
}

void TestMidiInputs::plug(const Device& device) {
  devices_.push_back(device);
  // Keeps states_ the same length as devices_, since one position is used for both.
  states_.emplace_back();
}

void TestMidiInputs::unplug(int index) {
  // A device pulled out delivers nothing more, whether or not its port is closed yet.
  devices_.at(static_cast<size_t>(index)).present = false;
  // The state stays open until the port is destroyed, so openPorts still counts it. The at() above
  // has already thrown for a bad index.
  states_[static_cast<size_t>(index)].started = false;
}

std::unique_ptr<platform::MidiInputPort> TestMidiInputs::open(int index, platform::MidiReceiver& receiver) {
  const size_t i = plugged(index);
  if (i >= devices_.size() || devices_[i].busy || states_[i].open) return nullptr;
  // Open but not yet started, so send delivers nothing until the port's start() is called. Only a
  // pointer to the receiver is kept, so it must outlive its use here.
  states_[i] = {&receiver, true, false};
  ++openPorts_;
  ++openings_;
  return std::make_unique<Port>(*this, i);
}

bool TestMidiInputs::send(int index, uint32_t word) {
  const auto i = static_cast<size_t>(index);
  // A negative index becomes a huge size_t in the cast above and is caught by the same range
  // check.
  if (i >= states_.size() || !states_[i].open || !states_[i].started) return false;
  states_[i].receiver->midiMessage(word);
  return true;
}

}  // namespace Tindral::test
