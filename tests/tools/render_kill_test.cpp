// The real tindral-render program stopped (SIGTERM, SIGKILL) while it writes its WAV file:
// the old file stays whole and no temporary file outlives the next write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "temp_folder.h"

extern char** environ;

namespace Tindral {
namespace {

namespace fs = std::filesystem;
using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

pid_t startRender(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Whether the process has a file in `folder` open: only while it writes its output.
bool writesInto(pid_t pid, const std::string& folder) {
  std::error_code error;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
       it.increment(error)) {
    const fs::path file = fs::read_symlink(it->path(), error);
    if (!error && file.string().rfind(folder + "/", 0) == 0) return true;
  }
  return false;
}

TEST(RenderKill, AStoppedWriteKeepsTheOldFileAndLeavesNothingOnceTheNextWriteRan) {
  const char* buildDir = std::getenv("TINDRAL_BUILD_DIR");
  if (!buildDir) GTEST_SKIP() << "TINDRAL_BUILD_DIR is not set (run through ctest)";
  const std::string program = std::string(buildDir) + "/tindral-render";
  TempFolder folder;
  const fs::path output = folder / "out.wav";
  const std::string outputText = output.string();

  for (const int signal : {SIGTERM, SIGKILL}) {
    writeTextFile(output, "the old file");
    // A render of a minute is written as about 17 MB; it is stopped as soon as it writes.
    bool stoppedWhileWriting = false;
    for (int attempt = 0; attempt < 20 && !stoppedWhileWriting; ++attempt) {
      const pid_t pid = startRender(program, {"--hold", "60", "--tail", "1", "-o", outputText});
      ASSERT_GT(pid, 0);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      int status = 0;
      while (::waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        if (writesInto(pid, folder.path().string())) {
          ::kill(pid, signal);
          stoppedWhileWriting = true;
          ::waitpid(pid, &status, 0);
          break;
        }
      }
      if (!stoppedWhileWriting) writeTextFile(output, "the old file");  // it finished first: again
    }
    ASSERT_TRUE(stoppedWhileWriting) << "never caught writing";
    const std::string kept = readTextFile(output);
    EXPECT_TRUE(kept == "the old file" || kept.rfind("RIFF", 0) == 0) << "signal " << signal;

    // A later write into the folder removes what a stop in the naming step may leave.
    const pid_t next =
        startRender(program, {"--hold", "0.1", "--tail", "0", "-o", (folder / "next.wav").string()});
    ASSERT_GT(next, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(next, &status, 0), next);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"next.wav", "out.wav"})) << "signal " << signal;
    fs::remove(folder / "next.wav");
  }
}

}  // namespace
}  // namespace Tindral
