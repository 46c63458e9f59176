// The start-up order in process: by the first paint the App is installed as the hooks,
// the mirror holds every controller value, MIDI has set the status, and the audio
// thread plays; after the program ends the hooks are gone.
#include "app/app.h"
#include "app/program.h"
#include "app/status_text.h"
#include "offline/wav_stream.h"
#include "plugin/controller.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/support/scripted_audio_output.h"
#include "tests/ui_x11/x_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

namespace Tindral {
namespace {

// The program reads and writes the user's folders (the app sound, the samples folder):
// inside the test's own folder, never the real home.
struct PrivateHome {
  // The members below are initialised before this body runs, so each SavedEnv is built while its
  // variable still holds the outer value. Setting the variables any earlier would lose that value.
  explicit PrivateHome(const std::string& root) {
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  }
  test::SavedEnv home{"HOME"};
  test::SavedEnv config{"XDG_CONFIG_HOME"};
  test::SavedEnv data{"XDG_DATA_HOME"};
};

// The checks sit in the first-paint callback, which runProgram calls while the program is up. What
// must hold after shutdown is checked once runProgram has returned.
TEST(ProgramStartup, ByTheFirstPaintTheEngineKnowsEveryValueAndPlays) {
  if (!ui::test::XServer::ensure()) GTEST_SKIP() << ui::test::XServer::whyUnavailable();
  // mkdtemp replaces the X's in place, so this has to be a writable array. From then on it holds
  // the folder's path, which also serves as an instance name unique to this run.
  char pattern[] = "/tmp/tindral-startup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const PrivateHome home(pattern);

  test::ScriptedAudioOutput audio;
  // The other tests use 48000, here the rate is 44100, so the status text and sampleRate() checks
  // below show that the device's own rate reached the App.
  audio.addDevice({{44100, 2, platform::SampleFormat::kFloat32}, 441});
  // Atomic because the stream's wake hook writes it while the first-paint callback polls it.
  std::atomic<int> blocks{0};
  audio.setWakeHook([&](test::ScriptedAudioStream& s) {
    blocks = s.blocks;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  // Two ports are offered, but the checks below expect one open: the status names only "Test Keys"
  // and the count is 1. The port flagged true must stay closed.
  test::TestMidiInputs midi({{"Test Keys", false}, {"Pads", true}});

  // What a fresh controller holds, as plain values.
  auto* reference = new Controller;
  // The controller is reference counted: terminate() ends what initialize() began, and release()
  // then drops the reference that new created.
  reference->initialize(nullptr);
  std::vector<double> expected;
  // The controller answers in normalized values and the App in plain ones, so each value goes
  // through toPlain with its own spec before the exact comparison.
  for (int32_t id = 0; id < kParamCount; ++id)
    expected.push_back(toPlain(paramSpec(id), reference->getParamNormalized(static_cast<uint32_t>(id))));
  reference->terminate();
  reference->release();

  ProgramOptions options;
  // The options hold plain pointers to these locals, which therefore have to outlive runProgram.
  options.audioOutput = &audio;
  options.midiInputs = &midi;
  options.instanceName = pattern;
  options.quitAfterFirstPaint = true;
  // Set at the end of the callback. Without it the test would pass with no check made if the first
  // paint never came.
  bool checked = false;
  options.onFirstPaint = [&](App& program) {
    App* app = &program;
    for (int32_t id = 0; id < kParamCount; ++id) EXPECT_EQ(app->parameterValue(id), expected[id]) << id;
    EXPECT_EQ(app->midiText(), "MIDI: Test Keys");
    EXPECT_EQ(app->openMidiInputCount(), 1u);
    // 0x90 is a MIDI note-on for the first channel, here note 64 at velocity 100. isNoteDown is
    // asked right after with no wait, so the note has to be registered by the time send returns.
    EXPECT_TRUE(midi.send(0, platform::midiWord(0x90, 64, 100)));
    EXPECT_TRUE(app->isNoteDown(64));
    // The first block may come later than the first paint, so this polls up to 200 times 5 ms,
    // about one second, and stops at the first block.
    for (int i = 0; i < 200 && blocks.load() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(blocks.load(), 0);
    // The expected text comes from the same function the program can use, so this pins the MIDI
    // text and the rate put into it, not the wording.
    EXPECT_EQ(app->statusText(), soundStatusText("MIDI: Test Keys", 44100));
    EXPECT_EQ(app->sampleRate(), 44100);
    checked = true;
  };
  EXPECT_EQ(runProgram(options), 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(midi.openPorts(), 0) << "MIDI closed at shutdown";
  std::filesystem::remove_all(pattern);
}

// An app sound file that is no file starts the initial sound and names itself on the
// message line.
TEST(ProgramStartup, ASkippedAppSoundFileIsNamedOnTheMessageLine) {
  if (!ui::test::XServer::ensure()) GTEST_SKIP() << ui::test::XServer::whyUnavailable();
  char pattern[] = "/tmp/tindral-startup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const PrivateHome home(pattern);
  // Creates a folder bearing the sound file's own name, together with its parents.
  std::filesystem::create_directories(std::string(pattern) + "/config/Tindral/app-sound.txt");

  test::ScriptedAudioOutput audio;
  audio.addDevice({{48000, 2, platform::SampleFormat::kFloat32}, 480});
  test::TestMidiInputs midi({});
  ProgramOptions options;
  options.audioOutput = &audio;
  options.midiInputs = &midi;
  options.instanceName = pattern;
  options.quitAfterFirstPaint = true;
  std::string message, soundName;
  // Both texts are copied out here, because the App is only reached during the callback and the
  // comparison waits until the program has ended.
  options.onFirstPaint = [&](App& app) {
    message = app.messageText();
    soundName = app.controller->currentPresetName();
  };
  EXPECT_EQ(runProgram(options), 0);
  // HOME is the test folder and the configuration folder lies inside it, so the message shortens
  // the path to ~/config.
  EXPECT_EQ(message, "Skipped ~/config/Tindral/app-sound.txt: a folder, not a file");
  EXPECT_EQ(soundName, "Init");
  std::filesystem::remove_all(pattern);
}

// The program's main window among the X server's top-level windows.
xcb_window_t programWindow() {
  xcb_connection_t* c = ui::test::XServer::connection();
  // Stays 0 if no window matches. With several matches the last one wins, which is the topmost, as
  // X lists children from bottom to top.
  xcb_window_t found = 0;
  // The reply is allocated by xcb and freed by the caller. The child list points into it, so the
  // free comes after the loop.
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, ui::test::XServer::screen()->root), nullptr);
  if (!tree) return 0;
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    xcb_window_t w = xcb_query_tree_children(tree)[i];
    if (ui::test::propertyString(w, "WM_CLASS").find("TindralApp") != std::string::npos) found = w;
  }
  std::free(tree);
  return found;
}

// A take that a crash left behind is saved before the window opens, and the first message
// the user sees says so.
TEST(ProgramStartup, ATakeCutShortIsSavedAtStartAndTheMessageSaysSo) {
  if (!ui::test::XServer::ensure()) GTEST_SKIP() << ui::test::XServer::whyUnavailable();
  char pattern[] = "/tmp/tindral-startup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const PrivateHome home(pattern);
  const std::filesystem::path takes = std::filesystem::path(pattern) / "data" / "Tindral" / "takes";
  std::string bytes = wavHeader(48000, 0, WavHeaderRoom::Reserved);  // its header never refreshed
  // 4800 stereo frames, a tenth of a second at 48000. At 3 bytes a sample the 9600 samples become
  // 28800 bytes.
  const std::vector<float> sound(2 * 4800, 0.5f);
  std::string samples(sound.size() * 3, '\0');
  encodeSamples24(sound.data(), sound.size(), reinterpret_cast<uint8_t*>(samples.data()));
  // The recovered file's name is derived from this one: the ".in progress " prefix goes and "
  // (recovered)" is put before the extension.
  test::writeFile(takes / ".in progress Tindral Glass 2026-12-21 043005.wav", bytes + samples);

  test::ScriptedAudioOutput audio;
  audio.addDevice({{48000, 2, platform::SampleFormat::kFloat32}, 480});
  test::TestMidiInputs midi({});
  ProgramOptions options;
  options.audioOutput = &audio;
  options.midiInputs = &midi;
  options.instanceName = pattern;
  options.quitAfterFirstPaint = true;
  std::string message;
  options.onFirstPaint = [&](App& app) { message = app.messageText(); };
  EXPECT_EQ(runProgram(options), 0);
  EXPECT_EQ(message, "Recovered a recording cut short: Tindral Glass 2026-12-21 043005 (recovered).wav");
  const std::filesystem::path saved = std::filesystem::path(pattern) / "Documents" / "Tindral Samples" /
                                      "Tindral Glass 2026-12-21 043005 (recovered).wav";
  // A 44-byte header plus 4800 frames of 2 channels times 3 bytes: 28844 bytes. The header on disk
  // was written for a length of 0, so the whole sound must have been kept regardless of it.
  EXPECT_EQ(std::filesystem::file_size(saved), 44u + 4800 * 6);
  // The take has to leave this folder, not just be copied. The folder itself must remain, since
  // is_empty throws on a missing path.
  EXPECT_TRUE(std::filesystem::is_empty(takes));
  std::filesystem::remove_all(pattern);
}

// quitAfterFirstPaint stays unset here, so the program runs on until the user thread sends the
// close message.
TEST(ProgramStartup, DraggingTheVolumeKnobReachesTheEngine) {
  if (!ui::test::XServer::ensure()) GTEST_SKIP() << ui::test::XServer::whyUnavailable();
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  char pattern[] = "/tmp/tindral-startup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const PrivateHome home(pattern);

  // The loudest sample of each block, as the device heard it.
  test::ScriptedAudioOutput audio;
  audio.addDevice({{48000, 2, platform::SampleFormat::kFloat32}, 480});
  std::atomic<float> blockPeak{0};
  audio.setWakeHook([&](test::ScriptedAudioStream& s) {
    float peak = 0;
    // Only channel 0 is measured, over the frames of the latest block.
    for (uint32_t i = 0; i < s.lastFrames; ++i)
      peak = std::max(peak, std::fabs(static_cast<float>(s.sample(i, 0))));
    blockPeak = peak;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  test::TestMidiInputs midi({{"Test Keys", false}});

  ProgramOptions options;
  options.audioOutput = &audio;
  options.midiInputs = &midi;
  options.instanceName = pattern;
  // Declared outside the callback so that it can be joined after runProgram. The work needs its
  // own thread because the callback must return before the program can handle the clicks.
  std::thread user;
  double volumeBefore = -1, volumeAfter = -1;
  float peakBefore = -1, peakAfter = -1;
  options.onFirstPaint = [&](App& program) {
    App* app = &program;
    // The user plays a held note from the keyboard and drags VOL down while it sounds.
    user = std::thread([&, app] {
      const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); };
      // No note-off follows, so the note is still held when the second peak is read.
      midi.send(0, platform::midiWord(0x90, 57, 127));
      settle();
      volumeBefore = app->parameterValue(ParamId::Volume);
      peakBefore = blockPeak;
      const std::string window = std::to_string(programWindow());
      // Coordinates are relative to the window. The button goes down at y 26, the pointer passes y
      // 60 and is released at y 140: a downward drag of 114 pixels at a constant x.
      ui::test::runCommand({"xdotool",  "mousemove", "--window", window, "967",     "26", "mousedown",
                            "1",        "mousemove", "--window", window, "967",     "60", "mousemove",
                            "--window", window,      "967",      "140",  "mouseup", "1"});
      settle();
      volumeAfter = app->parameterValue(ParamId::Volume);
      peakAfter = blockPeak;
      // Closed as the window manager closes it.
      xcb_client_message_event_t msg{};
      msg.response_type = XCB_CLIENT_MESSAGE;
      msg.format = 32;
      msg.window = programWindow();
      msg.type = ui::test::atom("WM_PROTOCOLS");
      msg.data.data32[0] = ui::test::atom("WM_DELETE_WINDOW");
      // With an empty event mask the X server delivers the event to the client that created the
      // window, which is the program.
      xcb_send_event(ui::test::XServer::connection(), 0, msg.window, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&msg));
      // xcb buffers its requests. Unflushed, the close message might never leave and runProgram
      // would not return.
      xcb_flush(ui::test::XServer::connection());
    });
  };
  EXPECT_EQ(runProgram(options), 0);
  // The thread writes these plain doubles and floats without a lock, so they may be read only
  // after the join. joinable() is false if the first paint never came.
  if (user.joinable()) user.join();
  EXPECT_GT(peakBefore, 0.01f) << "the held note sounds";
  EXPECT_LT(volumeAfter, volumeBefore) << "the drag reached the App as a lower volume";
  // The peak has to fall by more than 30 percent: from 0.20, for example, to below 0.14.
  EXPECT_LT(peakAfter, peakBefore * 0.7f) << "and the engine plays quieter";
  std::filesystem::remove_all(pattern);
}

TEST(ProgramStartup, TheWindowOpensAtTheChosenSizeAndFollowsANewChoice) {
  if (!ui::test::XServer::ensure()) GTEST_SKIP() << ui::test::XServer::whyUnavailable();
  if (!ui::test::haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  char pattern[] = "/tmp/tindral-startup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const PrivateHome home(pattern);
  // Written before runProgram, so the window must open at this zoom: 1000 x 764 times 1.5 is 1500
  // x 1146.
  test::writeFile(std::string(pattern) + "/config/Tindral/settings.txt", "zoom=150\n");

  test::ScriptedAudioOutput audio;
  audio.addDevice({{48000, 2, platform::SampleFormat::kFloat32}, 480});
  test::TestMidiInputs midi({});
  ProgramOptions options;
  options.audioOutput = &audio;
  options.midiInputs = &midi;
  options.instanceName = pattern;
  std::thread user;
  std::pair<int, int> opened, chosen;
  const auto size = [] {
    xcb_connection_t* c = ui::test::XServer::connection();
    // Without a reply the size reads as 0 x 0, which matches no expected size.
    auto* r = xcb_get_geometry_reply(c, xcb_get_geometry(c, programWindow()), nullptr);
    std::pair<int, int> s = r ? std::make_pair(int{r->width}, int{r->height}) : std::make_pair(0, 0);
    std::free(r);
    return s;
  };
  options.onFirstPaint = [&](App&) {
    user = std::thread([&] {
      const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); };
      opened = size();
      const std::string window = std::to_string(programWindow());
      // GLOBAL, then 100 %, at 150 % of their places. A machine loaded with other tests may
      // draw the page after the second click came: the pair is then clicked again.
      const auto resized = [&] { return size() == std::make_pair(1000, 764); };
      // The click positions fit only the 150 % page, so a new attempt is made only while the
      // window has not yet changed size.
      for (int attempt = 0; attempt < 3 && !resized(); ++attempt) {
        ui::test::runCommand({"xdotool", "mousemove", "--window", window, "721", "39", "click", "1"});
        settle();
        ui::test::runCommand({"xdotool", "mousemove", "--window", window, "917", "522", "click", "1"});
        // Waits at most 3 seconds in steps of 50 ms and leaves as soon as the new size is there.
        for (int waited = 0; waited < 3000 && !resized(); waited += 50)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      // Measured before the close message, as the window is gone afterwards.
      chosen = size();
      xcb_client_message_event_t msg{};
      msg.response_type = XCB_CLIENT_MESSAGE;
      msg.format = 32;
      msg.window = programWindow();
      msg.type = ui::test::atom("WM_PROTOCOLS");
      msg.data.data32[0] = ui::test::atom("WM_DELETE_WINDOW");
      xcb_send_event(ui::test::XServer::connection(), 0, msg.window, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&msg));
      xcb_flush(ui::test::XServer::connection());
    });
  };
  EXPECT_EQ(runProgram(options), 0);
  if (user.joinable()) user.join();
  EXPECT_EQ(opened, std::make_pair(1500, 1146));
  EXPECT_EQ(chosen, std::make_pair(1000, 764));
  // The whole file is compared: the new choice replaces the old line and is not appended to it.
  EXPECT_EQ(test::readFile(std::string(pattern) + "/config/Tindral/settings.txt"), "zoom=100\n");
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace Tindral
