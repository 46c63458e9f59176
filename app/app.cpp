// App: the hooks, the event queue, the component handler, the texts and the capture of
// recordings.
#include "app/app.h"

#include "platform/open_folder.h"

#include "pluginterfaces/base/funknown.h"

#include <cstring>
#include <utility>

namespace Tindral {

using namespace Steinberg;

App::App(platform::AudioOutput& audioOutput) : audioOutput_(audioOutput) {}

App::~App() {
  closeMidiInputs();
  stopAudioThread();
}

void App::queueEvent(const AppEvent& event) {
  std::lock_guard<std::mutex> lock(eventLock_);
  pendingEvents_.push_back(event);
}

std::vector<AppEvent> App::pendingEvents() {
  std::lock_guard<std::mutex> lock(eventLock_);
  return pendingEvents_;
}

void App::noteOn(int32_t note, float velocity) {
  if (static_cast<uint32_t>(note) > 127) return;
  noteDown_[static_cast<size_t>(note)].store(true);
  lastNote_.store(note);
  queueEvent({kNoteOnEvent, note, velocity});
}

void App::noteOff(int32_t note) {
  if (static_cast<uint32_t>(note) > 127) return;
  noteDown_[static_cast<size_t>(note)].store(false);
  queueEvent({kNoteOffEvent, note, 0});
}

bool App::isNoteDown(int32_t note) {
  return static_cast<uint32_t>(note) <= 127 && noteDown_[static_cast<size_t>(note)].load();
}

void App::allNotesOff() {
  for (auto& down : noteDown_) down.store(false);
  queueEvent({kResetEvent, 0, 0});
}

void App::toggleRecording() {
  // Saving the take as a file comes with the recording panel; until then STOP discards.
  if (isRecording())
    stopRecording();
  else
    startRecording();
}

double App::recordingSeconds() {
  if (!recording_.load()) return 0.0;
  int32_t rate = sampleRate_.load();
  return static_cast<double>(recordedFrames_.load()) / (rate < 2 ? 1.0 : static_cast<double>(rate));
}

void App::saveNote() {
  // Rendering the last note to a sample comes with the note render of the play panel.
}

void App::openFolder() {
  if (!samplesFolder.empty()) platform::openFolder(samplesFolder);
}

std::string App::statusText() {
  std::lock_guard<std::mutex> lock(textLock_);
  return status_;
}

std::string App::messageText() {
  std::lock_guard<std::mutex> lock(textLock_);
  return message_;
}

void App::setStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(textLock_);
  status_ = text;
}

void App::setMessage(const std::string& text) {
  std::lock_guard<std::mutex> lock(textLock_);
  message_ = text;
}

tresult PLUGIN_API App::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid) ||
      FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
    *obj = static_cast<Vst::IComponentHandler*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

tresult PLUGIN_API App::performEdit(Vst::ParamID id, Vst::ParamValue normalized) {
  if (id < static_cast<Vst::ParamID>(kParamCount))
    setParameter(static_cast<int32_t>(id), toPlain(paramSpec(static_cast<int32_t>(id)), normalized));
  return kResultOk;
}

void App::setParameter(int32_t id, double plain) {
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kParamCount)) return;
  mirror_[static_cast<size_t>(id)].store(plain);
  queueEvent({kParameterEvent, id, plain});
}

double App::parameterValue(int32_t id) const {
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kParamCount)) return 0;
  return mirror_[static_cast<size_t>(id)].load();
}

void App::startRecording(double reserveSeconds) {
  std::lock_guard<std::mutex> lock(recordingLock_);
  recordingBuffer_.clear();
  const double rate = sampleRate_.load() < 2 ? 1.0 : sampleRate_.load();
  recordingBuffer_.reserve(static_cast<size_t>(rate * reserveSeconds) * 2);
  recordedFrames_.store(0);
  recording_.store(true);
}

std::vector<float> App::stopRecording() {
  std::lock_guard<std::mutex> lock(recordingLock_);
  recording_.store(false);
  return std::exchange(recordingBuffer_, {});
}

void App::appendRecording(const float* left, const float* right, uint32_t frames) {
  std::lock_guard<std::mutex> lock(recordingLock_);
  // A recording stopped since the audio thread looked at the flag takes nothing more.
  if (!recording_.load()) return;
  // Tested once per block, so the last block taken may pass the limit by less than a block.
  const uint64_t limit = static_cast<uint64_t>(sampleRate_.load()) * kRecordingLimitSeconds;
  if (recordingBuffer_.size() / 2 >= limit) return;
  for (uint32_t i = 0; i < frames; ++i) {
    recordingBuffer_.push_back(left[i]);
    recordingBuffer_.push_back(right[i]);
  }
  recordedFrames_.fetch_add(frames);
}

}  // namespace Tindral
