// runProgram: the start-up and shutdown orders.
#include "app/program.h"

#include "app/app.h"
#include "app/app_playing_settings.h"
#include "app/app_sound_file.h"
#include "app/audio_choice.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/output_switch.h"
#include "app/quit_signals.h"
#include "app/sample_files.h"
#include "editor/editor_context.h"
#include "editor/zel_editor.h"
#include "model/params.h"
#include "platform/alsa_midi_input.h"
#include "platform/audio_back_ends.h"
#include "platform/folders.h"
#include "platform/settings_file.h"
#include "platform/single_instance.h"
#include "plugin/controller.h"
#include "sdk/module_init.h"
#include "ui/poll_run_loop.h"
#include "ui/x11/x11_connection.h"

#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace Tindral {

namespace {

constexpr const char* kInstanceName = "BrellicTindralApp";
constexpr uint32_t kPaintCheckMs = 2;

// What start-up made and shutdown takes apart again, in the order made.
struct Session {
  explicit Session(App& theApp) : app(theApp) {}
  App& app;
  platform::MidiInputs* midiInputs = nullptr;
  Controller* controller = nullptr;
  std::filesystem::path appSound;
  Steinberg::IPlugView* view = nullptr;
  std::unique_ptr<MainWindow> window;  // null when none could be made
  std::unique_ptr<AppPlayingSettings> playing;
};

// Start-up steps 3 to 10: the folders, the controller, the sound of the last run, the engine
// in line with it, MIDI, the sound output, the editor and the window around it.
Session startUp(App& app, platform::MidiInputs& midiInputs, const std::shared_ptr<ui::PollRunLoop>& loop) {
  // 3. The App's folders.
  app.samplesFolder = samplesFolder().string();
  if (const std::string data = platform::dataFolder(); !data.empty())
    app.dataFolder = platform::joinPath(data, "Tindral");
  Session session(app);
  session.midiInputs = &midiInputs;

  // 4. The controller, with the App as its component handler; its editor gets the App
  // as its standalone hooks.
  auto* controller = new Controller(
      [&app](Controller& c) -> Steinberg::IPlugView* { return new ZelEditor(c, EditorContext{&app}, &c); });
  controller->initialize(nullptr);
  controller->setComponentHandler(&app);
  app.controller = controller;
  session.controller = controller;

  // 5. The sound of the last run goes into the controller (none on a first run). A file
  // that was skipped is named on the message line.
  session.appSound = appSoundPath();
  if (const std::string skipped = loadAppSound(*controller, session.appSound); !skipped.empty())
    app.setMessage(skipped);

  // MPE and the tuning of the last run (settings.txt), through the controller to the App.
  session.playing = std::make_unique<AppPlayingSettings>(app, platform::configFile("settings.txt"));
  controller->setSettingsSink(session.playing.get());
  if (const std::string problem = session.playing->restore(*controller); !problem.empty())
    app.setMessage(problem);

  // 6. The engine learns every value the controller holds, before the audio starts.
  for (int32_t id = 0; id < kParamCount; ++id)
    app.setParameter(id, toPlain(paramSpec(id), controller->getParamNormalized(static_cast<uint32_t>(id))));

  // Takes cut short by a crash or a kill are saved now, and the message line says so.
  app.recoverTakes();

  // 7., 8. MIDI, then the sound.
  app.openMidiInputs(midiInputs);
  app.startAudio();

  // 9., 10. The editor and the window around it.
  session.view = controller->createView("editor");
  if (session.view) session.window = MainWindow::create(loop, session.view, [loop] { loop->quit(); });
  return session;
}

// Steps 11 and 12: the window shown, then the loop until it is closed (or a signal, or
// the first paint when the options ask for that).
void runUntilClosed(Session& session, ui::PollRunLoop& loop, const ProgramOptions& options,
                    platform::SingleInstance& instance, const QuitSignals& signals) {
  MainWindow& window = *session.window;
  window.show();
  if (instance.listenFd() >= 0)
    loop.watchFd(instance.listenFd(), [&] {
      if (instance.takeRaiseRequests()) window.raise();
    });
  if (signals.fd() >= 0) loop.watchFd(signals.fd(), [&] { loop.quit(); });
  if (session.app.programChangeFd() >= 0)
    loop.watchFd(session.app.programChangeFd(), [&] { session.app.applyProgramChange(); });
  // Keyboards plugged in or pulled while the program runs.
  platform::MidiInputs& midi = *session.midiInputs;
  if (midi.changeFd() >= 0)
    loop.watchFd(midi.changeFd(), [&] {
      if (midi.takeChanges()) session.app.refreshMidiInputs(midi);
    });
  ui::RunLoop::Handle paintCheck = 0;
  if (options.onFirstPaint || options.quitAfterFirstPaint) {
    paintCheck = loop.startTimer(kPaintCheckMs, [&] {
      if (!window.painted()) return;
      loop.stopTimer(paintCheck);
      if (options.onFirstPaint) options.onFirstPaint(session.app);
      if (options.quitAfterFirstPaint) loop.quit();
    });
  }
  // 12. The loop, until the window is closed (or its display goes away).
  loop.run();
  if (window.displayLost())
    std::fprintf(stderr, "TindralApp: the X display went away; ending as if the window was closed\n");
}

// Shutdown steps 1 to 6, the reverse of start-up.
void shutDown(Session& session) {
  App& app = session.app;
  // A recording still running is saved as STOP saves it, then 1. the sound is kept for
  // the next run (through the safe write: a failed write keeps the old file).
  app.saveRunningRecording();
  saveAppSound(*session.controller, session.appSound);
  // 2. The editor leaves the window.
  if (session.window) session.window->detach();
  if (session.view) session.view->release();
  session.view = nullptr;
  session.window.reset();
  // 3., 4. MIDI closes, then the sound stops.
  app.closeMidiInputs();
  app.stopAudio();
  // 5., 6. The controller goes.
  session.controller->terminate();
  session.controller->release();
  session.controller = nullptr;
  app.controller = nullptr;
}

// The output the settings and the command line choose; what the command line asked for is
// kept in the settings file for the next run. `chosen` receives the choice.
std::unique_ptr<platform::AudioOutput> makeChosenOutput(const ProgramOptions& options, std::string& note,
                                                        AudioChoice& chosen) {
  const std::filesystem::path path = platform::configFile("settings.txt");
  std::string problem;
  platform::SettingsFile settings = platform::SettingsFile::read(path, &problem);
  if (!problem.empty()) std::fprintf(stderr, "TindralApp: settings not read: %s\n", problem.c_str());
  AudioChoice choice = audioChoiceFrom(settings);
  if (const CommandLine* line = options.commandLine) {
    const AudioChoice asked = line->audioChoice(choice);
    const bool changed = asked.backEnd != choice.backEnd || asked.device != choice.device ||
                         asked.bufferFrames != choice.bufferFrames || asked.sampleRate != choice.sampleRate;
    choice = asked;
    // A refused file is never written over: what it holds may be the user's to mend.
    if (changed && problem.empty() && !path.empty()) {
      storeAudioChoice(choice, settings);
      if (std::string failed = settings.write(path); !failed.empty())
        std::fprintf(stderr, "TindralApp: settings not kept: %s\n", failed.c_str());
    }
  }
  chosen = choice;
  return makeAudioOutput(choice, note);
}

// The part between the module's initialisation and its release.
int runWithModule(const ProgramOptions& options, platform::SingleInstance& instance) {
  auto loop = std::make_shared<ui::PollRunLoop>();

  std::unique_ptr<platform::AudioOutput> ownOutput;
  std::optional<platform::AlsaMidiInputs> alsaMidi;
  platform::AudioOutput* audioOutput = options.audioOutput;
  std::string audioNote;
  AudioChoice choice;
  if (!audioOutput) audioOutput = (ownOutput = makeChosenOutput(options, audioNote, choice)).get();
  // The play panel's menu switches among the outputs while the program runs.
  OutputSwitch outputSwitch(choice, platform::configFile("settings.txt"));
  platform::MidiInputs* midiInputs = options.midiInputs;
  if (!midiInputs) midiInputs = &alsaMidi.emplace();

  int status = 0;
  {
    // Installed before anything is kept, and kept through the whole shutdown, so that a
    // second signal cannot end the program half-way through saving.
    QuitSignals signals;
    App app(*audioOutput);
    app.outputSwitch = &outputSwitch;
    if (!audioNote.empty()) {
      std::fprintf(stderr, "TindralApp: %s\n", audioNote.c_str());
      app.setMessage(audioNote);
    }
    Session session = startUp(app, *midiInputs, loop);
    if (session.window) {
      runUntilClosed(session, *loop, options, instance, signals);
    } else {
      std::fprintf(stderr, "TindralApp: could not open the main window\n");
      status = 1;
    }
    shutDown(session);
  }
  return status;
}

}  // namespace

int runProgram(const ProgramOptions& options) {
  // 1. One instance: a second start brings the first window forward and ends.
  auto instance = platform::SingleInstance::acquire(
      options.instanceName.empty() ? platform::SingleInstance::userInstanceName(kInstanceName)
                                   : options.instanceName);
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
