// runProgram: the start-up and shutdown orders.
#include "app/program.h"

#include "app/app.h"
#include "app/app_sound_file.h"
#include "app/main_window.h"
#include "app/sample_files.h"
#include "editor/zel_editor.h"
#include "model/params.h"
#include "platform/alsa_audio_output.h"
#include "platform/alsa_midi_input.h"
#include "platform/folders.h"
#include "platform/single_instance.h"
#include "plugin/controller.h"
#include "sdk/module_init.h"
#include "ui/poll_run_loop.h"
#include "ui/x11/x11_connection.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace Tindral {

namespace {

constexpr const char* kInstanceName = "BrellicTindralApp";
constexpr uint32_t kPaintCheckMs = 2;

// SIGINT and SIGTERM end the program as closing the window does, so the shutdown runs.
int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  (void)!::write(gSignalPipe[1], &byte, 1);
}

class SignalWatch {
 public:
  SignalWatch() {
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
    installed_ = true;
  }
  ~SignalWatch() {
    if (!installed_) return;
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
  }
  int fd() const { return installed_ ? gSignalPipe[0] : -1; }

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
  bool installed_ = false;
};

// The part between the module's initialisation and its release.
int runWithModule(const ProgramOptions& options, platform::SingleInstance& instance) {
  auto loop = std::make_shared<ui::PollRunLoop>();

  std::optional<platform::AlsaAudioOutput> alsaOutput;
  std::optional<platform::AlsaMidiInputs> alsaMidi;
  platform::AudioOutput* audioOutput = options.audioOutput;
  if (!audioOutput) audioOutput = &alsaOutput.emplace();
  platform::MidiInputs* midiInputs = options.midiInputs;
  if (!midiInputs) midiInputs = &alsaMidi.emplace();

  int status = 0;
  {
    // 3. The App, and the process-wide hooks pointing at it.
    App app(*audioOutput);
    standaloneHooks() = &app;
    app.samplesFolder = samplesFolder().string();
    if (const std::string data = dataFolder(); !data.empty()) app.dataFolder = joinPath(data, "Tindral");

    // 4. The controller, with the App as its component handler.
    auto* controller = new Controller(&ZelEditor::create);
    controller->initialize(nullptr);
    controller->setComponentHandler(&app);
    app.controller = controller;

    // 5. The sound of the last run goes into the controller (none on a first run).
    const std::filesystem::path appSound = appSoundPath();
    loadAppSound(*controller, appSound);

    // 6. The engine learns every value the controller holds, before the audio starts.
    for (int32_t id = 0; id < kParamCount; ++id)
      app.setParameter(id, toPlain(paramSpec(id), controller->getParamNormalized(static_cast<uint32_t>(id))));

    // Takes cut short by a crash or a kill are saved now, and the message line says so.
    app.recoverTakes();

    // 7., 8. MIDI, then the audio thread.
    app.openMidiInputs(*midiInputs);
    app.startAudioThread();

    // 9., 10. The editor and the window around it.
    Steinberg::IPlugView* view = controller->createView("editor");
    auto window = view ? MainWindow::create(loop, view, [&] { loop->quit(); }) : nullptr;
    if (!window) {
      std::fprintf(stderr, "TindralApp: could not open the main window\n");
      status = 1;
    } else {
      // 11. Shown, with the keyboard on the editor.
      window->show();
      if (instance.listenFd() >= 0)
        loop->watchFd(instance.listenFd(), [&] {
          if (instance.takeRaiseRequests()) window->raise();
        });
      SignalWatch signals;
      if (signals.fd() >= 0) loop->watchFd(signals.fd(), [&] { loop->quit(); });
      ui::RunLoop::Handle paintCheck = 0;
      if (options.onFirstPaint || options.quitAfterFirstPaint) {
        paintCheck = loop->startTimer(kPaintCheckMs, [&] {
          if (!window->painted()) return;
          loop->stopTimer(paintCheck);
          if (options.onFirstPaint) options.onFirstPaint();
          if (options.quitAfterFirstPaint) loop->quit();
        });
      }
      // 12. The loop, until the window is closed.
      loop->run();
    }

    // Shutdown. A recording still running is saved as STOP saves it, then 1. the sound
    // is kept for the next run (through the safe write: a failed write keeps the old file).
    app.saveRunningRecording();
    saveAppSound(*controller, appSound);
    // 2. The editor leaves the window.
    if (window) window->detach();
    if (view) view->release();
    window.reset();
    // 3., 4. MIDI closes, then the audio thread ends.
    app.closeMidiInputs();
    app.stopAudioThread();
    // 5., 6. The hooks and the controller go.
    standaloneHooks() = nullptr;
    controller->terminate();
    controller->release();
    app.controller = nullptr;
  }
  return status;
}

}  // namespace

int runProgram(const ProgramOptions& options) {
  // 1. One instance: a second start brings the first window forward and ends.
  std::string folder = options.instanceFolder.empty()
                           ? platform::SingleInstance::privateFolder(runtimeFolder())
                           : options.instanceFolder;
  auto instance = platform::SingleInstance::acquire(folder, kInstanceName);
  if (instance->role() == platform::SingleInstance::Role::kSecond) {
    instance->requestRaise();
    return 0;
  }
  if (!ui::X11Connection::open()) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
      std::fprintf(stderr, "TindralApp: cannot open the X display \"%s\"\n", display);
    else
      std::fprintf(stderr, "TindralApp: cannot open an X display (DISPLAY is not set)\n");
    return 1;
  }
  // A device that went away under a write must not end the program.
  signal(SIGPIPE, SIG_IGN);

  // 2. The SDK module, with the program's own handle.
  void* self = dlopen(nullptr, RTLD_NOW);
  sdk::setModuleHandle(self);
  sdk::initModule();
  int status = runWithModule(options, *instance);
  // 7. The module is released.
  sdk::exitModule();
  if (self) dlclose(self);
  return status;
}

}  // namespace Tindral
