// App: the hooks, the posting of events, the component handler, the texts, recordings and
// saved notes.
#include "app/app.h"

#include "app/sample_files.h"
#include "app/save_note.h"
#include "app/save_recording.h"
#include "platform/folders.h"
#include "platform/open_folder.h"

#include "pluginterfaces/base/funknown.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <utility>

namespace Tindral {

using namespace Steinberg;

namespace {

// A save that failed because its folder could not be made says why:
// "Couldn't save the note: cannot create the folder ... (Permission denied)".
std::string withFolderProblem(std::string message, std::string_view failed, const std::string& problem) {
  // Only a message equal to the generic failure text gains the reason; a success, or a failure
  // that already says something else, passes through unchanged, as does any message while the
  // folder is fine.
  if (problem.empty() || message != failed) return message;
  // The full stop goes first so the reason continues the sentence: "Failed." with the problem
  // "denied" becomes "Failed: denied".
  if (!message.empty() && message.back() == '.') message.pop_back();
  return message + ": " + problem;
}

// The event clock: monotonic, one vDSO read, no allocation.
int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

App::App(platform::AudioOutput& audioOutput, size_t eventCapacity)
    : audioOutput_(&audioOutput),
      windowEvents_(eventCapacity),
      midiEvents_(eventCapacity),
      eventClock_(&steadyNanoseconds) {
  // -1 stands for no frame, because 0 is a real position in the count over all blocks.
  noteOnFrame_.fill(-1);
  heldOffFrame_.fill(-1);
}

// The MIDI ports and the sound output both call back into this object, so both are ended here,
// before any member they use is destroyed.
App::~App() {
  closeMidiInputs();
  stopAudio();
}

void App::queueEvent(EventSource source, const AppEvent& event) {
  if (source == EventSource::kRender) {
    // Already on the render thread, between two renders: the event lands where the next
    // one starts (a short tap's release is held back as for queued events).
    blockDone_ = 0;
    applyAtPosition(event);
    return;
  }
  // The state behind the event (mirror, note flags) was written before this, so a drop
  // counted here is seen by the render thread together with that state.
  const uint64_t sequence = nextSequence_.fetch_add(1, std::memory_order_relaxed);
  // The sequence number is drawn before the push, so a dropped event leaves a gap in the numbering
  // but never changes the order of the others. The release here pairs with the acquire load in
  // droppedEvents(): whoever sees the new count also sees the flags and mirror values written
  // before it.
  if (!queue(source).push({event, sequence, eventClock_()}))
    droppedEvents_.fetch_add(1, std::memory_order_release);
}

// The two sizes are read one after the other, so with producers running the sum may match no
// single moment.
size_t App::pendingEventCount() const {
  return windowEvents_.size() + midiEvents_.size();
}

void App::setPublishHook(EventSource source, EventQueue::PublishHook hook, void* context) {
  queue(source).setPublishHook(hook, context);
}

void App::noteOn(int32_t note, float velocity) {
  playNote(EventSource::kWindow, note, velocity);
}

void App::noteOff(int32_t note) {
  releaseNote(EventSource::kWindow, note);
}

void App::allNotesOff() {
  releaseAllNotes(EventSource::kWindow);
}

void App::setParameter(int32_t id, double plain) {
  changeParameter(EventSource::kWindow, id, plain);
}

void App::playNote(EventSource source, int32_t note, float velocity) {
  // The cast turns a negative note into a huge number, so one comparison rejects both ends: -1
  // becomes 4294967295.
  if (static_cast<uint32_t>(note) > 127) return;
  noteDown_[static_cast<size_t>(note)].store(true);
  lastNote_.store(note);
  queueEvent(source, {kNoteOnEvent, note, velocity});
}

// Note and channel share one number: note 60 on channel 2 is 60 + 128 * 2 = 316. The checks keep
// the largest at 127 + 128 * 15 = 2047, the last index of the per-key frame arrays. The note-down
// flag and lastNote_ keep the note number without its channel.
void App::playNote(EventSource source, int32_t note, float velocity, int32_t channel) {
  if (static_cast<uint32_t>(note) > 127 || static_cast<uint32_t>(channel) > 15) return;
  noteDown_[static_cast<size_t>(note)].store(true);
  lastNote_.store(note);
  queueEvent(source, {kChannelNoteOnEvent, note + 128 * channel, velocity});
}

void App::releaseNote(EventSource source, int32_t note) {
  if (static_cast<uint32_t>(note) > 127) return;
  noteDown_[static_cast<size_t>(note)].store(false);
  queueEvent(source, {kNoteOffEvent, note, 0});
}

void App::releaseNote(EventSource source, int32_t note, int32_t channel) {
  if (static_cast<uint32_t>(note) > 127 || static_cast<uint32_t>(channel) > 15) return;
  noteDown_[static_cast<size_t>(note)].store(false);
  queueEvent(source, {kChannelNoteOffEvent, note + 128 * channel, 0});
}

// The flags are cleared before the reset is queued, so even if a full queue drops the event, the
// catch-up finds no note held and releases them all.
void App::releaseAllNotes(EventSource source) {
  for (auto& down : noteDown_) down.store(false);
  queueEvent(source, {kResetEvent, 0, 0});
}

void App::changeParameter(EventSource source, int32_t id, double plain) {
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kParamCount)) return;
  // The value is stored before its posted flag, so a thread that finds the flag set reads this
  // value or a newer one, not the initial zero.
  mirror_[static_cast<size_t>(id)].store(plain);
  mirrorPosted_[static_cast<size_t>(id)].store(true);
  queueEvent(source, {kParameterEvent, id, plain});
}

bool App::isNoteDown(int32_t note) {
  // The range test comes first and short-circuits, so a note outside 0..127 answers false without
  // indexing the array.
  return static_cast<uint32_t>(note) <= 127 && noteDown_[static_cast<size_t>(note)].load();
}

std::string App::samplesPath(std::string* folderProblem) const {
  if (samplesFolder.empty()) return {};
  // A folder that cannot be made makes the write fail; the caller may say why.
  std::string problem = platform::ensureFolder(samplesFolder);
  // The path is returned even when the folder could not be made. With no folder set the method has
  // already returned, and folderProblem keeps what the caller put in it.
  if (folderProblem) *folderProblem = std::move(problem);
  return samplesFolder;
}

std::vector<std::filesystem::path> App::takeFolders() const {
  std::vector<std::filesystem::path> folders;
  if (!dataFolder.empty()) folders.push_back(std::filesystem::path(dataFolder) / "takes");
  if (!samplesFolder.empty()) folders.push_back(samplesFolder);
  return folders;
}

// Asking for the folders creates the samples folder if it is missing, through samplesPath(); the
// fallback is only named here, not made.
SampleFolders App::sampleFolders() const {
  SampleFolders folders;
  folders.samples = samplesPath();
  if (!dataFolder.empty()) folders.fallback = std::filesystem::path(dataFolder) / "Samples";
  return folders;
}

void App::toggleRecording() {
  if (isRecording()) {
    setMessage(stopRecording());
  } else if (!hasSoundDevice()) {
    // Nothing plays, so nothing could be captured: said at once, not after the take.
    setMessage(kNoSoundDeviceMessage);
  } else {
    setMessage(startRecording() ? kRecordingStartedMessage : takeStartError_);
  }
}

void App::saveRunningRecording() {
  // Goes through toggleRecording() so the result also reaches the message line; as a recording
  // runs, this takes its stop branch.
  if (isRecording()) toggleRecording();
}

// The recorder starts before the writer that reads from it. A call during a running recording
// returns true and leaves that take as it is.
bool App::startRecording() {
  if (isRecording()) return true;
  const int32_t rate = sampleRate();
  if (!recorder_.start(static_cast<double>(rate))) {
    takeStartError_ = kRecordingNotStartedMessage;
    return false;
  }
  // Named as the take would be saved now, so a take cut short comes back under its name.
  const std::string base =
      kSampleNamePrefix + currentSoundName(controller) + " " + sampleTimeStamp(std::time(nullptr));
  TakeSettings settings;
  settings.sampleRate = rate;
  std::string error;
  // The name is sanitized first, so the length limit applies to the text that is really used for
  // the file.
  take_ =
      TakeWriter::start(recorder_, takeFolders(), fitFileStem(sanitizeFileName(base), 200), settings, error);
  if (!take_) {
    // Without this, isRecording() would stay true with no writer behind it, and the next start
    // would return true at once without making a file.
    recorder_.stop();
    takeStartError_ = "Couldn't start the recording (" + error + ")";
    return false;
  }
  return true;
}

std::string App::stopRecording() {
  // The capture ends before the writer finishes, so the writer has a fixed end to work towards.
  recorder_.stop();
  if (!take_) return kNothingRecordedMessage;
  const FinishedTake finished = take_->finish();
  take_.reset();
  // The sound name and time are read again here, so they are those of the stop and can differ from
  // the ones startRecording() put in the file name.
  return saveTake(finished, currentSoundName(controller), sampleFolders(), std::time(nullptr));
}

void App::recoverTakes() {
  // The qualifier is needed: inside the class the plain name means this method, which would hide
  // the free function.
  const std::string message = Tindral::recoverTakes(takeFolders(), sampleFolders());
  if (!message.empty()) setMessage(message);
}

double App::recordingSeconds() {
  return recorder_.seconds(static_cast<double>(sampleRate_.load()));
}

void App::saveNote() {
  PlainValues plain{};
  // The values come from the mirror, not from the engine, which belongs to the render thread.
  for (int32_t id = 0; id < kParamCount; ++id) plain[static_cast<size_t>(id)] = parameterValue(id);
  std::string folderProblem;
  const std::string folder = samplesPath(&folderProblem);
  setMessage(withFolderProblem(Tindral::saveNote(plain, lastNote(), currentSoundName(controller), folder),
                               kNoteFailedMessage, folderProblem));
}

void App::openFolder() {
  const std::string folder = samplesPath();
  if (!folder.empty()) platform::openFolder(folder);
}

// Returns a copy made under the lock, so the caller can use the text while another thread replaces
// it.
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

// App has several base classes, so the pointer handed out must be that of its IComponentHandler
// part, which serves for FUnknown too. No reference is added, as the App is not counted.
tresult PLUGIN_API App::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid) ||
      FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
    *obj = static_cast<Vst::IComponentHandler*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  // The output pointer is cleared on failure, so a caller that ignores the result does not use a
  // stale one.
  return kNoInterface;
}

tresult PLUGIN_API App::performEdit(Vst::ParamID id, Vst::ParamValue normalized) {
  // ParamID is unsigned, so one comparison covers the range. The host side speaks in normalized
  // values and the App in plain ones, hence the conversion; an unknown id changes nothing but
  // still reports success.
  if (id < static_cast<Vst::ParamID>(kParamCount))
    setParameter(static_cast<int32_t>(id), toPlain(paramSpec(static_cast<int32_t>(id)), normalized));
  return kResultOk;
}

double App::parameterValue(int32_t id) const {
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kParamCount)) return 0;
  return mirror_[static_cast<size_t>(id)].load();
}

}  // namespace Tindral
