// App: the standalone program's core. It owns the live engine, which only the audio
// thread touches; every other thread reaches the engine through the event queue. It is the
// editor's StandaloneHooks, the controller's component handler (every edit becomes a
// parameter event) and the receiver of MIDI messages. One App per process.
#pragma once

#include "app/app_event.h"
#include "app/recorder.h"
#include "app/save_recording.h"
#include "app/take_writer.h"
#include "editor/standalone_hooks.h"
#include "engine/engine.h"
#include "model/params.h"
#include "platform/audio_output.h"
#include "platform/midi_input.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tindral {

class Controller;

class App : public StandaloneHooks, public Steinberg::Vst::IComponentHandler, public platform::MidiReceiver {
 public:
  // The output the audio thread plays on; it outlives the App.
  explicit App(platform::AudioOutput& audioOutput);
  ~App() override;  // stops the audio thread and closes MIDI if still running
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // --- StandaloneHooks (UI and MIDI threads)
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

  // --- IComponentHandler: the App is not reference counted; it outlives the controller.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                            Steinberg::Vst::ParamValue normalized) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }

  // --- Used across the program
  // Stores the plain value in the mirror and queues it for the engine. Ids outside
  // 0..68 are ignored.
  void setParameter(int32_t id, double plain);
  void setStatus(const std::string& text);
  void setMessage(const std::string& text);
  // The plain value last sent to the engine (the mirror), 0 for ids outside the table.
  double parameterValue(int32_t id) const;
  int32_t lastNote() const { return lastNote_.load(); }
  int32_t sampleRate() const { return sampleRate_.load(); }

  Controller* controller = nullptr;  // not owned; set right after the controller exists
  // Where recordings and saved notes go and where openFolder points the file manager
  // (the samples folder); made when it is used. Empty: saving fails with its message.
  std::string samplesFolder;
  // The program's own data folder ($XDG_DATA_HOME/Tindral): takes in progress go to its
  // "takes" folder, and recordings the samples folder cannot take to its "Samples" folder.
  // Empty: takes in progress go to the samples folder (hidden), and there is no fallback.
  std::string dataFolder;

  // --- MIDI input (midi_input.cpp). UI thread, before the audio thread starts: opens
  // every device of `inputs` (which outlives the App's use of it), sets the MIDI text and
  // the status line.
  void openMidiInputs(platform::MidiInputs& inputs);
  // Stops and closes every opened device (shutdown).
  void closeMidiInputs();
  const std::string& midiText() const { return midiText_; }
  size_t openMidiInputCount() const { return midiInputs_.size(); }
  // MidiReceiver: one channel message from any device (MIDI thread).
  void midiMessage(uint32_t word) override;

  // --- Audio thread (audio_thread.cpp)
  void startAudioThread();
  // Clears the running flag and waits for the audio thread to end.
  void stopAudioThread();
  // The thread's body: plays on the default output while running, retrying every 2 s.
  void audioThreadMain();
  // One opening of the default output: true when at least one block was played.
  bool playDefaultDevice();
  bool isRunning() const { return running_.load(); }
  // Asks the device loop to end after its current wait or block (tests run the loop on
  // their own thread and stop it from inside).
  void requestStop() { running_.store(false); }

  // --- Recording (the recording hooks build on these; UI thread)
  // Starts the capture at the current rate and the take's writer with its file. False
  // (with the reason for the message line in takeStartError) when either cannot start.
  bool startRecording();
  // Ends the capture, lets the writer finish the file and saves the take; the message.
  std::string stopRecording();
  uint64_t recordedFrames() const { return recorder_.recordedFrames(); }
  const std::string& takeStartError() const { return takeStartError_; }
  // At shutdown: a recording still running is stopped and saved as STOP saves it, so
  // closing the window never loses a performance.
  void saveRunningRecording();
  // At start, before the audio thread: takes cut short by a crash or a kill are saved, and
  // the message line says so.
  void recoverTakes();
  // Whether a device is open and playing (the audio thread sets it).
  bool hasSoundDevice() const { return deviceOpen_.load(); }

  // A copy of the events waiting for the next block (tests, diagnostics).
  std::vector<AppEvent> pendingEvents();

 private:
  void queueEvent(const AppEvent& event);
  void applyEvents();
  // The samples folder, made if missing (empty when there is none).
  std::string samplesPath() const;
  // Where takes in progress may go, in order of preference, and where takes are saved.
  std::vector<std::filesystem::path> takeFolders() const;
  SampleFolders sampleFolders() const;

  platform::AudioOutput& audioOutput_;
  std::atomic<bool> running_{true};
  std::thread audioThread_;
  Engine engine_;
  std::mutex eventLock_;
  std::vector<AppEvent> pendingEvents_;
  std::vector<AppEvent> workingEvents_;
  std::array<std::atomic<bool>, 128> noteDown_{};
  std::atomic<int32_t> lastNote_{60};
  std::atomic<int32_t> sampleRate_{48000};
  std::array<std::atomic<double>, kParamCount> mirror_{};
  std::atomic<bool> deviceOpen_{false};
  Recorder recorder_;
  // UI thread only. Declared after the recorder it reads from, so it ends first.
  std::unique_ptr<TakeWriter> take_;
  std::string takeStartError_;
  std::mutex textLock_;
  std::string status_ = "starting...";
  std::string message_;
  std::string midiText_;
  std::vector<std::unique_ptr<platform::MidiInputPort>> midiInputs_;
};

}  // namespace Tindral
