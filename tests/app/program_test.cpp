// TindralApp as a user runs it, under a virtual X server: ALSA's "default" points at a
// file through a configuration the test writes (no sound card needed), the window comes
// up at the editor's size, a second start raises the first and ends, closing the window
// ends the program with status 0. Without a display it says so in one line.
#include "tests/ui_x11/x_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace Tindral {
namespace {

namespace fs = std::filesystem;
using namespace ui::test;
using Clock = std::chrono::steady_clock;

std::string programPath() {
  const char* build = std::getenv("TINDRAL_BUILD_DIR");
  return std::string(build ? build : ".") + "/TindralApp";
}

// A started TindralApp with its own environment; standard error goes to a file.
struct Program {
  Program(const std::vector<std::string>& env, const std::string& errPath) {
    std::vector<std::string> all;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      bool overridden = false;
      for (const std::string& mine : env)
        if (entry.compare(0, entry.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) overridden = true;
      if (!overridden) all.push_back(entry);
    }
    for (const std::string& mine : env)
      if (mine.back() != '=') all.push_back(mine);  // "NAME=" removes NAME
    std::vector<char*> envp;
    for (std::string& s : all) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = programPath();
    std::vector<char*> argv = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid > 0 && status < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // The exit status, or -1 if still running after timeoutMs.
  int wait(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (status < 0) {
      int s = 0;
      pid_t r = waitpid(pid, &s, WNOHANG);
      if (r == pid) {
        status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        break;
      }
      if (Clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
  }
  pid_t pid = -1;
  int status = -1;
};

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Top-level windows in stacking order, bottom first.
std::vector<xcb_window_t> topLevels() {
  xcb_connection_t* c = XServer::connection();
  std::vector<xcb_window_t> windows;
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, XServer::screen()->root), nullptr);
  if (!tree) return windows;
  xcb_window_t* children = xcb_query_tree_children(tree);
  windows.assign(children, children + xcb_query_tree_children_length(tree));
  std::free(tree);
  return windows;
}

xcb_window_t findProgramWindow() {
  for (xcb_window_t w : topLevels()) {
    std::string cls = propertyString(w, "WM_CLASS");
    if (cls.find("TindralApp") != std::string::npos) {
      auto* attrs = xcb_get_window_attributes_reply(
          XServer::connection(), xcb_get_window_attributes(XServer::connection(), w), nullptr);
      bool mapped = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attrs);
      if (mapped) return w;
    }
  }
  return 0;
}

void requestClose(xcb_window_t window) {
  xcb_client_message_event_t msg{};
  msg.response_type = XCB_CLIENT_MESSAGE;
  msg.format = 32;
  msg.window = window;
  msg.type = atom("WM_PROTOCOLS");
  msg.data.data32[0] = atom("WM_DELETE_WINDOW");
  xcb_send_event(XServer::connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&msg));
  xcb_flush(XServer::connection());
}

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
    // Under the leak checker the program would list its suppressions on standard error.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    std::string leakOptions = std::string("LSAN_OPTIONS=") + (lsan ? lsan : "") + ":print_suppressions=0";
    return {"HOME=" + dir + "/home", "XDG_RUNTIME_DIR=" + dir + "/run",
            "XDG_CONFIG_HOME=", "ALSA_CONFIG_PATH=" + dir + "/asound.conf", leakOptions};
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
  Program first(environment(), dir + "/first.err");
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
    Program second(environment(), dir + "/second.err");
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
  EXPECT_FALSE(fs::exists(dir + "/run/BrellicTindralApp.sock")) << "the raise socket is removed at the end";
}

TEST_F(ProgramRun, WithoutADisplayItSaysSoInOneLineAndEndsWithStatus1) {
  if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
  std::vector<std::string> env = environment();
  env.push_back("DISPLAY=");
  Program program(env, dir + "/err.txt");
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

TEST_F(ProgramRun, StartsWithHomeAndTheXdgFoldersUnset) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
  std::vector<std::string> env = {"HOME=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "TMPDIR=" + dir + "/run",
                                  "ALSA_CONFIG_PATH=" + dir + "/asound.conf"};
  Program program(env, dir + "/err.txt");
  ASSERT_GT(program.pid, 0);
  xcb_window_t window = 0;
  ASSERT_TRUE(waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000));
  requestClose(window);
  EXPECT_EQ(program.wait(5000), 0);
}

}  // namespace
}  // namespace Tindral
