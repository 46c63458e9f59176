// App: the standalone program's core. It owns the live engine, which only the render
// thread touches; every other thread reaches the engine through the event queues. It is
// the editor's StandaloneHooks, the controller's component handler (every edit becomes a
// parameter event), the receiver of MIDI messages and the sound output's renderer. One
// App per process.
#pragma once

#include "app/app_event.h"
#include "app/event_queue.h"
#include "app/mpe_zone.h"
#include "app/program_change.h"
#include "app/recorder.h"
#include "app/save_recording.h"
#include "app/take_writer.h"
#include "editor/standalone_hooks.h"
#include "engine/engine.h"
#include "engine/tuning_slot.h"
#include "model/params.h"
#include "platform/audio_output.h"
#include "platform/midi_input.h"
#include "plugin/meter_output.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Tindral {

class Controller;
class OutputSwitch;

// Who posts an event: each source has a queue of its own, written by one thread.
enum class EventSource {
  kWindow,  // the window thread: the hooks, edits, setParameter
  kMidi,    // the MIDI reader thread: midiMessage
  kRender,  // the render thread itself (a sound server's MIDI port): applied at once
};

class App : public StandaloneHooks,
            public Steinberg::Vst::IComponentHandler,
            public platform::MidiReceiver,
            public platform::AudioRenderer {
 public:
  // Room for the events of each source between two blocks. A device block lasts a few
  // milliseconds and no keyboard or knob posts thousands in that time, so a queue fills
  // only when no device plays for a long while; what happens then is below.
  static constexpr size_t kEventCapacity = 4096;

  // The output the App plays on first; it outlives the App. The queues are allocated here.
  explicit App(platform::AudioOutput& audioOutput, size_t eventCapacity = kEventCapacity);
  ~App() override;  // stops the sound output and closes MIDI if still running
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // --- StandaloneHooks (the window thread)
  void noteOn(int32_t note, float velocity) override;
  void noteOff(int32_t note) override;
  bool isNoteDown(int32_t note) override;
  void allNotesOff() override;
  void toggleRecording() override;
  bool isRecording() override { return recorder_.isRecording(); }
  double recordingSeconds() override;
  void saveNote() override;
  void openFolder() override;
  std::string statusText() override;
  std::string messageText() override;
  // The play panel's output menu, through outputSwitch (none without it).
  std::vector<std::string> audioOutputs() override;
  std::string currentAudioOutput() override;
  void chooseAudioOutput(const std::string& name) override;
  // Sets the controller's meters to the render thread's latest figures (app_render.cpp).
  void publishMeters() override;

  // --- IComponentHandler (the window thread): the App is not reference counted; it
  // outlives the controller.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                            Steinberg::Vst::ParamValue normalized) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }

  // --- Used across the program (the window thread)
  // Stores the plain value in the mirror and queues it for the engine. Ids outside
  // 0..71 are ignored.
  void setParameter(int32_t id, double plain);
  void setStatus(const std::string& text);
  void setMessage(const std::string& text);
  // The plain value last sent to the engine (the mirror), 0 for ids outside the table.
  double parameterValue(int32_t id) const;
  int32_t lastNote() const { return lastNote_.load(); }
  int32_t sampleRate() const { return sampleRate_.load(); }

  Controller* controller = nullptr;  // not owned; set right after the controller exists
  // The choice of output the play panel's menu offers; not owned, outlives the App's use of
  // it. Null: no menu.
  OutputSwitch* outputSwitch = nullptr;
  // Where recordings and saved notes go and where openFolder points the file manager
  // (the samples folder); made when it is used. Empty: saving fails with its message.
  std::string samplesFolder;
  // The program's own data folder ($XDG_DATA_HOME/Tindral): takes in progress go to its
  // "takes" folder, and recordings the samples folder cannot take to its "Samples" folder.
  // Empty: takes in progress go to the samples folder (hidden), and there is no fallback.
  std::string dataFolder;

  // --- MIDI input (app_midi.cpp). Window thread, before the sound starts: opens
  // every device of `inputs` (which outlives the App's use of it), sets the MIDI text and
  // the status line.
  void openMidiInputs(platform::MidiInputs& inputs);
  // Window thread, while the sound plays: opens the devices that appeared since (and those
  // busy before), closes the ones that went, and brings the status line up to date.
  void refreshMidiInputs(platform::MidiInputs& inputs);
  // Stops and closes every opened device (shutdown).
  void closeMidiInputs();
  std::string midiText();
  size_t openMidiInputCount() const { return midiInputs_.size(); }
  // MidiReceiver: one channel message from any device (the MIDI thread; its events go to
  // the MIDI queue).
  void midiMessage(uint32_t word) override;
  // A program change (any channel) selects the preset of that number in the list's order:
  // the MIDI thread leaves the number for the window thread, whose loop watches
  // programChangeFd() and calls applyProgramChange() to load it through the controller.
  int programChangeFd() const { return programChange_.fd(); }
  void applyProgramChange();
  // MPE (app_midi.cpp). Window thread: the user's switch (on: channel 1 is the master,
  // 2..16 are members) and the per-note bend range; the zone message may also set both.
  void setMpe(bool on);
  void setPerNoteBendRange(double semitones);
  // Window thread: the engine plays the table from its next block's note-ons on.
  void setTuning(const TuningTable& table) { tuningSlot_.offer(table); }
  bool mpe() const { return mpe_.enabled(); }
  double perNoteBendRange() const { return mpe_.perNoteBendRange(); }

  // --- The sound (app_render.cpp). Window thread: the output renders through the App
  // from startAudio until stopAudio returns (false: it could not start at all).
  bool startAudio();
  void stopAudio();
  // Window thread, while the sound plays: the current output stops, every sounding note
  // is released (a key held on the old output is never heard letting go) and a running
  // recording is saved (the new device may play at another rate), then `next` plays. The
  // App owns `next` from now on. False when it could not start at all.
  bool switchAudioOutput(std::unique_ptr<platform::AudioOutput> next);

  // --- AudioRenderer: the output's render thread
  // Publishes the rate and sets the engine to it; the next thread to render becomes the
  // queues' consumer.
  void prepareToRender(int32_t sampleRate, uint32_t maxFrames) override;
  // Applies every event posted so far, in the order posted, each at its own frame, renders
  // the engine and, while a recording runs, captures the block. Never allocates, locks or
  // waits. An event lands as far before the block's end as it was posted before the
  // block's render began (a constant latency of one block instead of a jitter of one),
  // clamped into the block; a note-off comes at least one engine chunk after its note-on
  // (so the shortest tap sounds), in the next block if need be.
  void render(float* left, float* right, uint32_t frames) override;
  // The status line: the MIDI text and the sound's state.
  void outputStateChanged(platform::OutputState state, int32_t sampleRate) override;
  // What plays, for the status line (kept until the next opening).
  void outputOpened(const platform::OutputInfo& info) override;
  // A message of the sound server's MIDI port, applied to the engine at once (the output
  // renders the frames before it first). Never allocates, locks or waits.
  void renderMidiMessage(uint32_t word) override;

  // --- Recording (the recording hooks build on these; UI thread)
  // Starts the capture at the current rate and the take's writer with its file. False
  // (with the reason for the message line in takeStartError) when either cannot start.
  bool startRecording();
  // Ends the capture, lets the writer finish the file and saves the take; the message.
  std::string stopRecording();
  uint64_t recordedFrames() const { return recorder_.recordedFrames(); }
  // Frames of the take that its writer has not taken yet (for tests that pace a device).
  size_t takeFramesWaiting() const { return recorder_.framesWaiting(); }
  const std::string& takeStartError() const { return takeStartError_; }
  // At shutdown: a recording still running is stopped and saved as STOP saves it, so
  // closing the window never loses a performance.
  void saveRunningRecording();
  // At start, before the audio thread: takes cut short by a crash or a kill are saved, and
  // the message line says so.
  void recoverTakes();
  // Whether a device is open and playing (the audio thread sets it).
  bool hasSoundDevice() const { return deviceOpen_.load(); }

  // --- The event queues
  // A full queue: the event is dropped and counted, its effect is already in the state
  // the producers keep (the mirror, the note-down flags), and the next block brings the
  // engine to that state after the events that did get through: every parameter to its
  // mirrored value, every note that is not held released. So no note is left hanging and
  // no value is lost; a note whose note-on was dropped stays silent.
  uint64_t droppedEvents() const { return droppedEvents_.load(std::memory_order_acquire); }
  // Events waiting for the next block, from any thread (a snapshot).
  size_t pendingEventCount() const;
  // Test seam, as the render thread: takes the waiting events in the order a block would
  // apply them.
  std::vector<AppEvent> takePendingEvents();
  // Test seam: see EventQueue::setPublishHook.
  void setPublishHook(EventSource source, EventQueue::PublishHook hook, void* context);
  // Test seam: the monotonic clock (nanoseconds) that stamps events and times blocks. Set
  // it before any event is posted or block rendered.
  using EventClock = int64_t (*)();
  void setEventClock(EventClock clock) { eventClock_ = clock; }

 private:
  // The hooks' work, with the queue of the thread calling them.
  void playNote(EventSource source, int32_t note, float velocity);
  // A note of an MPE member channel (1..15).
  void playNote(EventSource source, int32_t note, float velocity, int32_t channel);
  // MIDI thread: a control change that may belong to the MPE zone's RPN messages.
  void zoneControlChange(EventSource source, int32_t channel, int32_t controller, int32_t value);
  void releaseNote(EventSource source, int32_t note);
  // Audio thread: ends the note of a key of noteOnFrame_ (note + 128 * channel).
  void endNote(size_t key);
  // The note-off of an MPE member channel (1..15): the same note on another channel plays on.
  void releaseNote(EventSource source, int32_t note, int32_t channel);
  void releaseAllNotes(EventSource source);
  void changeParameter(EventSource source, int32_t id, double plain);
  // The status line from the MIDI text and the output's part (both under textLock_).
  void composeStatus();
  // The parser of channel messages, for MIDI from `source`.
  void playMidi(EventSource source, uint32_t word);
  void queueEvent(EventSource source, const AppEvent& event);
  EventQueue& queue(EventSource source) { return source == EventSource::kMidi ? midiEvents_ : windowEvents_; }

  // Render thread: calls `take` with every queued event published so far, oldest first across
  // both queues (events published meanwhile wait for the next block).
  template <typename Take>
  void drainEvents(Take&& take);
  void applyEvent(const AppEvent& event);
  // Render thread, within one render: the block's frame for an event posted at postedNs,
  // the block rendered up to `frame`, an event applied at the frame rendered up to, and
  // the note-offs held back (see render) that fall due before `frame`.
  int32_t frameOfEvent(int64_t postedNs) const;
  void renderUpTo(int32_t frame);
  void applyAtPosition(const AppEvent& event);
  void releaseDueNotes(int32_t frame);
  // Brings the engine to the producers' state once events were dropped.
  void catchUpAfterDrops();

  // The samples folder, made if missing (empty when there is none); folderProblem, when
  // given, receives why it could not be made ("" when it exists).
  std::string samplesPath(std::string* folderProblem = nullptr) const;
  // Where takes in progress may go, in order of preference, and where takes are saved.
  std::vector<std::filesystem::path> takeFolders() const;
  SampleFolders sampleFolders() const;

  platform::AudioOutput* audioOutput_;                  // the window thread
  std::unique_ptr<platform::AudioOutput> ownedOutput_;  // the one switched to, if any
  Engine engine_;
  EventQueue windowEvents_;
  EventQueue midiEvents_;
  std::atomic<uint64_t> nextSequence_{0};
  std::atomic<uint64_t> droppedEvents_{0};
  uint64_t droppedSeen_ = 0;  // render thread
  MpeZone mpe_;               // see mpe_zone.h for its threads
  TuningSlot tuningSlot_;     // window thread -> render thread
  TuningTable tuningTaken_;   // render thread: scratch for the slot's copy
  std::array<std::atomic<bool>, 128> noteDown_{};
  std::atomic<int32_t> lastNote_{60};
  std::atomic<int32_t> sampleRate_{48000};
  std::array<std::atomic<double>, kParamCount> mirror_{};
  // Which mirror entries were ever posted: only those are caught up after a drop.
  std::array<std::atomic<bool>, kParamCount> mirrorPosted_{};
  std::atomic<bool> deviceOpen_{false};
  EventClock eventClock_;
  // Render thread: the block being rendered (its arrays, its length, the frames done so
  // far, its render's clock time), the frames of all blocks before it, whether it is an
  // opening's first, and per note the
  // frame (counted over all blocks) of its last note-on and of a note-off held back until
  // that note-on has sounded for a chunk (-1: none).
  float* blockLeft_ = nullptr;
  float* blockRight_ = nullptr;
  int32_t blockFrames_ = 0;
  int32_t blockDone_ = 0;
  int64_t blockNs_ = 0;
  int64_t framesBefore_ = 0;
  bool openingStarts_ = true;
  // By note + 128 * channel (channel 0 for notes of no member channel).
  std::array<int64_t, 128 * 16> noteOnFrame_;
  std::array<int64_t, 128 * 16> heldOffFrame_;
  int32_t heldOffs_ = 0;
  // The meters: followed by the render thread, published to the window thread after each
  // block (relaxed atomics: each figure stands alone).
  LoadFollower loadFollower_;
  std::atomic<int32_t> meterVoices_{0};
  std::atomic<double> meterLoad_{0.0};
  std::atomic<uint32_t> meterSteals_{0};
  Recorder recorder_;
  // UI thread only. Declared after the recorder it reads from, so it ends first.
  std::unique_ptr<TakeWriter> take_;
  std::string takeStartError_;
  std::mutex textLock_;
  std::string status_ = "starting...";
  std::string message_;
  std::string midiText_;
  platform::OutputInfo output_;  // under textLock_; backEnd empty until an opening names it
  std::string outputPart_;       // under textLock_: what the status line says of the sound
  struct OpenMidiInput {
    std::string id;
    std::string name;
    std::unique_ptr<platform::MidiInputPort> port;
  };
  std::vector<OpenMidiInput> midiInputs_;  // window thread
  ProgramChangeSignal programChange_;
};

}  // namespace Tindral
