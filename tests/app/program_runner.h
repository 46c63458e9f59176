// Running TindralApp as a user does, for the tests under a virtual X server: the program
// started with an environment of the test's own (standard error to a file), waiting for
// conditions with a time-out, finding its window and closing it as a window manager would.
#pragma once

#include "tests/ui_x11/x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Tindral::test {

using namespace ui::test;
using Clock = std::chrono::steady_clock;

inline std::string programPath() {
  const char* build = std::getenv("TINDRAL_BUILD_DIR");
  return std::string(build ? build : ".") + "/TindralApp";
}

// The option that gives the program started for a test an instance of that test's own
// (tests run side by side, and the user's instance is one per user): named after the
// test's scratch folder.
inline std::string instanceOption(const std::string& scratchFolder) {
  return "--instance=TindralTest-" + scratchFolder.substr(scratchFolder.find_last_of('/') + 1);
}

// A started TindralApp with its own environment and arguments; standard error goes to a
// file, standard output too when outPath is given.
struct Program {
  Program(const std::vector<std::string>& env, const std::string& errPath,
          const std::vector<std::string>& arguments = {}, const std::string& outPath = "") {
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
    // Under the leak checker the program would list its suppressions on standard error,
    // which the tests read as the program's own messages.
    bool leakOptions = false;
    for (std::string& entry : all)
      if (entry.rfind("LSAN_OPTIONS=", 0) == 0) {
        entry += ":print_suppressions=0";
        leakOptions = true;
      }
    if (!leakOptions) all.push_back("LSAN_OPTIONS=print_suppressions=0");
    std::vector<char*> envp;
    for (std::string& s : all) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = programPath();
    std::vector<std::string> args = arguments;
    std::vector<char*> argv = {path.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!outPath.empty())
      posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Top-level windows in stacking order, bottom first.
inline std::vector<xcb_window_t> topLevels() {
  xcb_connection_t* c = XServer::connection();
  std::vector<xcb_window_t> windows;
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, XServer::screen()->root), nullptr);
  if (!tree) return windows;
  xcb_window_t* children = xcb_query_tree_children(tree);
  windows.assign(children, children + xcb_query_tree_children_length(tree));
  std::free(tree);
  return windows;
}

inline xcb_window_t findProgramWindow() {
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

inline void requestClose(xcb_window_t window) {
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

}  // namespace Tindral::test
