// TindralApp with a sound device that hangs, run as a user runs it under a virtual X
// server: ALSA's "default" is a file device writing into a pipe nobody reads, so the audio
// thread hangs inside the system as the device opens. Closing the window still keeps the
// sound and ends the program within about a second, freeing the instance for the next start.
#include "tests/app/program_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace Tindral {
namespace {

namespace fs = std::filesystem;
using namespace test;

TEST(ProgramDevice, ClosingTheWindowEndsTheProgramPromptlyWhenTheDeviceHangs) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
  char pattern[] = "/tmp/tindral-program-device-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  fs::create_directories(dir + "/home");
  fs::create_directories(dir + "/run");
  chmod((dir + "/run").c_str(), 0700);
  const std::string fifo = dir + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    std::ofstream conf(dir + "/asound.conf");
    if (fs::exists("/usr/share/alsa/alsa.conf")) conf << "</usr/share/alsa/alsa.conf>\n";
    conf << "pcm.!default { type file slave.pcm \"null\" file \"" << fifo << "\" format \"raw\" }\n";
  }
  const std::vector<std::string> env = {"HOME=" + dir + "/home", "XDG_RUNTIME_DIR=" + dir + "/run",
                                        "XDG_CONFIG_HOME=", "ALSA_CONFIG_PATH=" + dir + "/asound.conf"};
  const fs::path appSound = dir + "/home/.config/Tindral/app-sound.txt";
  for (int run = 0; run < 2; ++run) {
    Program program(env, dir + "/err" + std::to_string(run), {instanceOption(dir)});
    ASSERT_GT(program.pid, 0);
    xcb_window_t window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000))
        << "no window appeared (run " << run << ")";
    // Give the audio thread time to reach the device and hang there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto closed = Clock::now();
    requestClose(window);
    EXPECT_EQ(program.wait(4000), 0) << "run " << run;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count();
    EXPECT_LT(took, 2500) << "run " << run;
    EXPECT_TRUE(fs::exists(appSound)) << "the sound is kept (run " << run << ")";
    // The second run is a new first instance, not a raise request to one that hangs.
    waitUntil([] { return findProgramWindow() == 0; }, 2000);
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace Tindral
