// TindralApp's output menu, used as a user uses it under a virtual X server: it lists
// "JACK" while a server answers and the ALSA playback devices, and a pick moves the sound
// from one ALSA file device to another, then to a JACK server (jackd's dummy driver) and
// back, with a key held across the switch released, and keeps the choice in the settings.
#include "platform/alsa_devices.h"
#include "tests/app/program_runner.h"
#include "tests/platform/jack/jack_test_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace Tindral {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The output button in the play panel's header, and where the popup list puts the rows of
// a list of `count` names opened from it (the list's own layout: rows of 22 pixels in
// columns of 18 and 240 pixels, 10 pixels inside a panel kept 6 pixels from the window's
// edges, below the button when it fits, else above it).
constexpr int kButtonLeft = 786, kButtonTop = 646, kButtonBottom = 668;
constexpr int kWindowWidth = 1000, kWindowHeight = 764;

std::pair<int, int> rowCentre(size_t index, size_t count) {
  const int columns = static_cast<int>((count + 17) / 18);
  const int rows = static_cast<int>(std::min<size_t>(count, 18));
  const int width = columns * 240 + 20, height = rows * 22 + 20;
  const int rightmost = kWindowWidth - width - 6;
  const int left = kButtonLeft <= rightmost ? kButtonLeft : rightmost;
  int top = kButtonBottom + 4;
  if (top + height > kWindowHeight - 6) top = std::max(kButtonTop - height - 4, 6);
  const int column = static_cast<int>(index / 18), row = static_cast<int>(index % 18);
  return {left + 10 + column * 240 + 120, top + 10 + row * 22 + 11};
}

class ProgramOutputMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
    if (!haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
    char pattern[] = "/tmp/tindral-output-menu-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    for (const char* sub : {"home", "run", "config"}) fs::create_directories(dir / sub);
    chmod((dir / "run").c_str(), 0700);
    std::ofstream conf(dir / "asound.conf");
    if (fs::exists("/usr/share/alsa/alsa.conf")) conf << "</usr/share/alsa/alsa.conf>\n";
    conf << "pcm.!default { type file slave.pcm \"null\" file \"" << defaultSound().string()
         << "\" format \"raw\" }\n"
         << "pcm.tindral_other { type file slave.pcm \"null\" file \"" << otherSound().string()
         << "\" format \"raw\" hint { show on description \"Test file\" } }\n"
         // Enough rows that the list always opens above the button, bottom row fixed, even
         // when the program's probe of a busy server fails and "JACK" (at the top) is missing.
         << "pcm.tindral_spare1 { type null }\npcm.tindral_spare2 { type null }\n";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  std::vector<std::string> environment() const {
    return {"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "run").string(),
            "XDG_CONFIG_HOME=" + (dir / "config").string(),
            "ALSA_CONFIG_PATH=" + (dir / "asound.conf").string()};
  }
  fs::path defaultSound() const { return dir / "default.raw"; }
  fs::path otherSound() const { return dir / "other.raw"; }
  static uintmax_t size(const fs::path& file) {
    std::error_code ec;
    const auto bytes = fs::file_size(file, ec);
    return ec ? 0 : bytes;
  }
  // Whether `file` grows by a tenth of a second of sound within a few seconds.
  static bool grows(const fs::path& file) {
    const uintmax_t before = size(file);
    return waitUntil([&] { return size(file) > before + 4800 * 8; }, 5000);
  }
  // Whether `file` stands still for half a second (once what was on its way is written).
  static bool standsStill(const fs::path& file) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const uintmax_t before = size(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return size(file) == before;
  }
  std::string settings() const {
    std::ifstream in(dir / "config" / "Tindral" / "settings.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // What the menu lists now, as the program finds it (the same configuration and server).
  std::vector<std::string> listed(bool jack) const {
    const char* old = std::getenv("ALSA_CONFIG_PATH");
    const std::string kept = old ? old : "";
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    std::vector<std::string> names = platform::alsaPlaybackDevices();
    if (old)
      setenv("ALSA_CONFIG_PATH", kept.c_str(), 1);
    else
      unsetenv("ALSA_CONFIG_PATH");
    if (jack) names.insert(names.begin(), "JACK");
    return names;
  }
  void click(xcb_window_t window, int x, int y) {
    runCommand({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                std::to_string(y), "click", "1"});
  }
  // Opens the menu and picks `name` from it.
  void choose(xcb_window_t window, const std::vector<std::string>& names, const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    ASSERT_NE(at, names.end()) << name << " is not listed";
    const auto [x, y] = rowCentre(static_cast<size_t>(at - names.begin()), names.size());
    const ui::test::Pixels before = ui::test::readPixels(window);
    click(window, kButtonLeft + 100, (kButtonTop + kButtonBottom) / 2);
    // The list is drawn over the page, however long a busy machine takes: the row's band
    // changes.
    const auto rowDrawn = [&] {
      const ui::test::Pixels now = ui::test::readPixels(window);
      if (now.width != before.width || now.height != before.height || y >= now.height) return false;
      int changed = 0;
      for (int dx = -60; dx <= 60; ++dx) changed += now.at(x + dx, y) != before.at(x + dx, y) ? 1 : 0;
      return changed > 20;
    };
    if (!waitUntil(rowDrawn, 5000)) return;  // the caller tries again
    click(window, x, y);
  }
  // Picks `name` until `done`: on a machine loaded with other tests a click can come before
  // the list takes it (the probe of a busy server holds the list up), and then the list is
  // closed with a click beside it and opened again.
  bool chooseUntil(xcb_window_t window, const std::vector<std::string>& names, const std::string& name,
                   const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      choose(window, names, name);
      if (waitUntil(done, 5000)) return true;
      click(window, 4, kWindowHeight - 4);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
  }

  fs::path dir;
};

TEST_F(ProgramOutputMenu, SwitchesTheSoundBetweenAlsaDevicesAndJackWithoutAHungNote) {
  JackTestServer server;  // sets JACK_DEFAULT_SERVER, which the program inherits
  const bool jack = server.start();
  Program program(environment(), (dir / "err.txt").string(),
                  {instanceOption(dir.string()), "--audio", "alsa"});
  ASSERT_GT(program.pid, 0);
  xcb_window_t window = 0;
  ASSERT_TRUE(waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000)) << "no window appeared";
  ASSERT_TRUE(grows(defaultSound())) << "no sound through ALSA's default";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first paint is done

  // One ALSA device to another.
  const std::vector<std::string> names = listed(jack);
  EXPECT_EQ(names[jack ? 1 : 0], "default");
  EXPECT_TRUE(chooseUntil(window, names, "tindral_other", [&] {
    return settings().find("audio.device=tindral_other\n") != std::string::npos;
  }));
  EXPECT_TRUE(grows(otherSound())) << "the sound did not move to the other device";
  EXPECT_TRUE(standsStill(defaultSound())) << "the old device still plays";
  EXPECT_NE(settings().find("audio.backend=alsa\n"), std::string::npos) << settings();
  EXPECT_NE(settings().find("audio.device=tindral_other\n"), std::string::npos) << settings();

  if (!jack) {
    requestClose(window);
    EXPECT_EQ(program.wait(5000), 0);
    GTEST_SKIP() << "jackd (Debian's jackd2) does not start here: the JACK half is not run";
  }

  // To JACK with a key held: the note it started is released, so the server hears silence.
  runCommand({"xdotool", "windowfocus", "--sync", std::to_string(window)});
  runCommand({"xdotool", "keydown", "a"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  JackTestClient tester;
  ASSERT_TRUE(tester.ok());
  const auto onJack = [&] { return jack_port_by_name(tester.client(), "Tindral:out_L") != nullptr; };
  // On a busy machine the program's probe of the server may time out, leaving "JACK" out of
  // the list as it opens: then it is opened again.
  for (int attempt = 0; attempt < 3 && !onJack(); ++attempt) chooseUntil(window, names, "JACK", onJack);
  ASSERT_TRUE(onJack()) << "Tindral did not come up on the server";
  EXPECT_TRUE(standsStill(otherSound())) << "the ALSA device still plays";
  ASSERT_TRUE(waitUntil([&] { return tester.patch(); }, 5000));
  tester.send({});  // capture starts
  ASSERT_TRUE(waitUntil([&] { return tester.capturedFrames() >= 24000; }, 10000));
  float loudest = 0;
  for (uint32_t i = 0; i < 24000; ++i) loudest = std::max(loudest, std::abs(tester.captured()[i]));
  EXPECT_EQ(loudest, 0.0f) << "the held note sounds on after the switch";
  runCommand({"xdotool", "keyup", "a"});
  // A key played now sounds on the server: held while a listener of its own captures.
  runCommand({"xdotool", "keydown", "s"});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  JackTestClient listener("listener");
  ASSERT_TRUE(listener.ok());
  ASSERT_TRUE(listener.patch());
  listener.send({});
  ASSERT_TRUE(waitUntil([&] { return listener.capturedFrames() >= 4800; }, 10000));
  loudest = 0;
  for (uint32_t i = 0; i < 4800; ++i) loudest = std::max(loudest, std::abs(listener.captured()[i]));
  runCommand({"xdotool", "keyup", "s"});
  EXPECT_GT(loudest, 0.001f) << "a key played on JACK is not heard there";
  EXPECT_NE(settings().find("audio.backend=jack\n"), std::string::npos) << settings();

  // And back to ALSA's default: Tindral leaves the server.
  EXPECT_TRUE(chooseUntil(window, listed(true), "default", [&] {
    return settings().find("audio.device=default\n") != std::string::npos &&
           settings().find("audio.backend=alsa\n") != std::string::npos;
  }));
  EXPECT_TRUE(grows(defaultSound())) << "the sound did not come back to ALSA";
  EXPECT_TRUE(
      waitUntil([&] { return jack_port_by_name(tester.client(), "Tindral:out_L") == nullptr; }, 5000));
  EXPECT_NE(settings().find("audio.device=default\n"), std::string::npos) << settings();

  requestClose(window);
  EXPECT_EQ(program.wait(5000), 0);
  std::ifstream err(dir / "err.txt");
  const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace Tindral
