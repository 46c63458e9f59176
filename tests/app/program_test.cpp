// TindralApp as a user runs it, under a virtual X server: ALSA's "default" points at a
// file through a configuration the test writes (no sound card needed), the window comes
// up at the editor's size, a second start raises the first and ends, closing the window
// ends the program with status 0. Without a display it says so in one line; without libjack
// it plays through ALSA; on a JACK server (jackd's dummy driver) it plays patched.
#include "tests/app/program_runner.h"
#include "tests/platform/jack/jack_test_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

namespace Tindral {
namespace {

namespace fs = std::filesystem;
using namespace test;

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tindral-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directories(dir + "/home");
    fs::create_directories(dir + "/run");
    chmod((dir + "/run").c_str(), 0700);
    sound = dir + "/sound.raw";
    std::ofstream conf(dir + "/asound.conf");
    if (fs::exists("/usr/share/alsa/alsa.conf")) conf << "</usr/share/alsa/alsa.conf>\n";
    conf << "pcm.!default { type file slave.pcm \"null\" file \"" << sound << "\" format \"raw\" }\n";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::vector<std::string> environment() const {
    return {"HOME=" + dir + "/home", "XDG_RUNTIME_DIR=" + dir + "/run",
            "XDG_CONFIG_HOME=", "ALSA_CONFIG_PATH=" + dir + "/asound.conf"};
  }
  uintmax_t soundBytes() const {
    std::error_code ec;
    auto size = fs::file_size(sound, ec);
    return ec ? 0 : size;
  }
  std::string dir;
  std::string sound;
};

TEST_F(ProgramRun, OpensItsWindowPlaysRaisesOnASecondStartAndEndsWhenClosed) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
  Program first(environment(), dir + "/first.err", {instanceOption(dir)});
  ASSERT_GT(first.pid, 0);
  xcb_window_t window = 0;
  ASSERT_TRUE(waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000)) << "no window appeared";

  // The window: the editor's size, fixed, titled, with icons.
  auto* geometry =
      xcb_get_geometry_reply(XServer::connection(), xcb_get_geometry(XServer::connection(), window), nullptr);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->width, 1000);
  EXPECT_EQ(geometry->height, 764);
  std::free(geometry);
  EXPECT_EQ(propertyString(window, "_NET_WM_NAME"), "Tindral  \xC2\xB7  Brellic Studios");
  EXPECT_EQ(propertyString(window, "WM_NAME"), "Tindral  \xB7  Brellic Studios") << "STRING is Latin-1";
  EXPECT_EQ(property32(window, "_NET_WM_PID"), (std::vector<uint32_t>{static_cast<uint32_t>(first.pid)}));
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(propertyString(window, "WM_CLIENT_MACHINE"), host);
  std::vector<uint32_t> hints = property32(window, "WM_NORMAL_HINTS");
  ASSERT_GE(hints.size(), 9u);
  EXPECT_EQ(hints[5], 1000u);  // minimum = maximum: not resizable
  EXPECT_EQ(hints[7], 1000u);
  EXPECT_EQ(hints[6], 764u);
  EXPECT_EQ(hints[8], 764u);
  std::vector<uint32_t> icon = property32(window, "_NET_WM_ICON");
  ASSERT_GE(icon.size(), 2u + 16 * 16);
  EXPECT_EQ(icon[0], 16u);
  EXPECT_EQ(icon[1], 16u);
  EXPECT_TRUE(waitUntil([&] { return readPixels(window).width == 1000; }, 5000));

  // Sound flows into ALSA's default at its rate.
  ASSERT_TRUE(waitUntil([&] { return soundBytes() > 48000 * 8 / 10; }, 5000)) << "no sound was written";

  // A second start: another window above ours first, then ours comes to the top.
  ForeignWindow cover(300, 200);
  ASSERT_TRUE(waitUntil([&] { return topLevels().back() == cover.id; }, 2000));
  {
    Program second(environment(), dir + "/second.err", {instanceOption(dir)});
    EXPECT_EQ(second.wait(5000), 0);
  }
  EXPECT_TRUE(waitUntil([&] { return topLevels().back() == window; }, 3000))
      << "the first window was not raised";
  EXPECT_EQ(first.wait(0), -1) << "the first program keeps running";

  // Closing through the window manager's protocol ends the program cleanly.
  const uintmax_t before = soundBytes();
  requestClose(window);
  EXPECT_EQ(first.wait(5000), 0);
  EXPECT_GT(before, 0u);
  std::ifstream err(dir + "/first.err");
  std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(errors, "");
}

TEST_F(ProgramRun, WithoutADisplayItSaysSoInOneLineAndEndsWithStatus1) {
  if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
  std::vector<std::string> env = environment();
  env.push_back("DISPLAY=");
  Program program(env, dir + "/err.txt", {instanceOption(dir)});
  ASSERT_GT(program.pid, 0);
  EXPECT_EQ(program.wait(5000), 1);
  std::ifstream err(dir + "/err.txt");
  std::string line, rest;
  std::getline(err, line);
  std::getline(err, rest, '\0');
  EXPECT_NE(line.find("X display"), std::string::npos) << line;
  EXPECT_EQ(rest, "");
  EXPECT_EQ(soundBytes(), 0u) << "nothing plays without a window";
}

// Whatever stands in the app sound file's place (a folder, a pipe without a writer, a
// link to an endless device), the program starts with its window and ends cleanly.
TEST_F(ProgramRun, StartsWhenTheAppSoundFileIsNoFile) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
  const fs::path file = dir + "/home/.config/Tindral/app-sound.txt";
  fs::create_directories(file.parent_path());
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"folder", [&] { fs::create_directories(file); }},
      {"pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    make();
    {
      Program program(environment(), dir + "/err.txt", {instanceOption(dir)});
      ASSERT_GT(program.pid, 0);
      xcb_window_t window = 0;
      const bool shown = waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000);
      EXPECT_TRUE(shown) << "no window appeared; exit status " << program.wait(0);
      if (shown) {
        requestClose(window);
        EXPECT_EQ(program.wait(5000), 0);
        std::ifstream err(dir + "/err.txt");
        const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_EQ(errors, "");
      }
    }  // a program that hangs is ended here
    fs::remove_all(file);
  }
}

}  // namespace
}  // namespace Tindral

namespace Tindral {
namespace {

TEST_F(ProgramRun, WithoutLibjackItPlaysThroughAlsaSaysWhyAndKeepsTheChoice) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
  std::vector<std::string> env = environment();
  env.push_back("TINDRAL_LIBJACK=libjack-missing.so.0");
  env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
  Program program(env, dir + "/nojack.err", {instanceOption(dir), "--audio", "jack", "--buffer=512"});
  ASSERT_GT(program.pid, 0);
  xcb_window_t window = 0;
  ASSERT_TRUE(waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000)) << "no window appeared";
  ASSERT_TRUE(waitUntil([&] { return soundBytes() > 48000 * 8 / 10; }, 5000)) << "no sound through ALSA";
  requestClose(window);
  EXPECT_EQ(program.wait(5000), 0);
  std::ifstream err(dir + "/nojack.err");
  std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(errors,
            "TindralApp: JACK is not used (libjack-missing.so.0 is not installed); playing through ALSA\n");
  std::ifstream kept(dir + "/config/Tindral/settings.txt");
  std::string settings((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_NE(settings.find("audio.backend=jack\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("audio.buffer=512\n"), std::string::npos) << settings;
}

}  // namespace
}  // namespace Tindral

namespace Tindral {
namespace {

TEST_F(ProgramRun, OnJackItPlaysPatchedAndInAutoModeMovesToAlsaWhenTheServerGoes) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
  test::JackTestServer server;  // sets JACK_DEFAULT_SERVER, which the program inherits
  if (!server.start()) GTEST_SKIP() << "jackd (Debian's jackd2) does not start here";
  Program program(environment(), dir + "/jack.err", {instanceOption(dir)});
  ASSERT_GT(program.pid, 0);
  xcb_window_t window = 0;
  ASSERT_TRUE(waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000)) << "no window appeared";
  test::JackTestClient tester;
  ASSERT_TRUE(tester.ok());
  ASSERT_TRUE(waitUntil(
      [&] {
        jack_port_t* left = jack_port_by_name(tester.client(), "Tindral:out_L");
        jack_port_t* right = jack_port_by_name(tester.client(), "Tindral:out_R");
        return left && right && jack_port_connected_to(left, "system:playback_1") &&
               jack_port_connected_to(right, "system:playback_2");
      },
      5000))
      << "Tindral's ports are not patched to the playback ports";
  EXPECT_NE(jack_port_by_name(tester.client(), "Tindral:midi_in"), nullptr);
  EXPECT_EQ(soundBytes(), 0u) << "nothing goes to ALSA while JACK plays";

  // The server goes: started on the automatic choice, the program plays on through ALSA.
  server.kill();
  EXPECT_TRUE(waitUntil([&] { return soundBytes() > 48000 * 8 / 10; }, 5000)) << "no sound through ALSA";
  EXPECT_EQ(program.wait(0), -1) << "the program keeps running";
  requestClose(window);
  EXPECT_EQ(program.wait(5000), 0);
}

}  // namespace
}  // namespace Tindral
