// openFolder: posix_spawnp with an argument vector, the child reaped by a detached thread.
#include "platform/open_folder.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

extern char** environ;

namespace Tindral::platform {

bool openFolder(const std::string& path, const char* opener) {
  if (path.empty() || !opener) return false;
  // A relative path that starts with '-' would read as an option: make it plainly a path.
  std::string target = path[0] == '-' ? "./" + path : path;
  std::string program = opener;
  std::vector<char*> argv = {program.data(), target.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace Tindral::platform
