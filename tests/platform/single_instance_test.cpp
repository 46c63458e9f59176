// The single instance's abstract socket and raise request, across real processes where it
// matters: a second start asks the first, a crashed first never blocks, the name does not
// follow the environment, and another user can neither raise us nor keep us from running.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace Tindral::platform {
namespace {

// A name of this test run's own, so parallel runs never meet.
std::string testName(const char* what) {
  return std::string("TindralTest-") + what + "-" + std::to_string(getpid());
}

// Runs body in a child process; its exit status (-1 when it did not exit normally).
int inChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(SingleInstance, TheFirstHoldsTheNameAndASecondAsksItToRaise) {
  const std::string name = testName("raise");
  auto first = SingleInstance::acquire(name);
  ASSERT_EQ(first->role(), SingleInstance::Role::kFirst);
  ASSERT_GE(first->listenFd(), 0);
  EXPECT_FALSE(first->takeRaiseRequests());

  // The second start is its own process, as it would be.
  EXPECT_EQ(inChild([&] {
              auto second = SingleInstance::acquire(name);
              return second->role() == SingleInstance::Role::kSecond && second->requestRaise() ? 0 : 1;
            }),
            0);
  EXPECT_TRUE(first->takeRaiseRequests());
  EXPECT_FALSE(first->takeRaiseRequests()) << "one request, one raise";

  // A second that goes without asking raises nothing.
  EXPECT_EQ(
      inChild([&] { return SingleInstance::acquire(name)->role() == SingleInstance::Role::kSecond ? 0 : 1; }),
      0);
  EXPECT_FALSE(first->takeRaiseRequests());
}

TEST(SingleInstance, ACrashedOrEndedFirstNeverBlocksTheNext) {
  const std::string name = testName("crash");
  pid_t child = fork();
  if (child == 0) {
    auto crashed = SingleInstance::acquire(name);
    if (crashed->role() != SingleInstance::Role::kFirst) _exit(1);
    kill(getpid(), SIGKILL);  // no clean-up at all
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  auto next = SingleInstance::acquire(name);
  EXPECT_EQ(next->role(), SingleInstance::Role::kFirst) << "the kernel freed the name with the process";
  next.reset();
  EXPECT_EQ(SingleInstance::acquire(name)->role(), SingleInstance::Role::kFirst) << "and with the object";
}

TEST(SingleInstance, TheUsersNameDependsOnItsIdAlone) {
  const std::string before = SingleInstance::userInstanceName("BrellicTindralApp");
  EXPECT_EQ(before, "BrellicTindralApp-" + std::to_string(geteuid()));
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR", "HOME"}) {
    const char* old = std::getenv(variable);
    const std::string saved = old ? old : "";
    ::setenv(variable, "/elsewhere", 1);
    EXPECT_EQ(SingleInstance::userInstanceName("BrellicTindralApp"), before) << variable;
    if (old)
      ::setenv(variable, saved.c_str(), 1);
    else
      ::unsetenv(variable);
  }
}

TEST(SingleInstance, NamesTooLongOrEmptyLetTheProgramRunOnItsOwn) {
  EXPECT_EQ(SingleInstance::acquire("")->role(), SingleInstance::Role::kUnavailable);
  EXPECT_EQ(SingleInstance::acquire(std::string(101, 'x'))->role(), SingleInstance::Role::kUnavailable);
  EXPECT_EQ(SingleInstance::acquire(testName(std::string(60, 'y').c_str()))->role(),
            SingleInstance::Role::kFirst);
}

// Another user (here: nobody, which needs root to become) holding our name cannot make
// us exit, and cannot ask our window to come forward.
TEST(SingleInstance, AnotherUsersProgramIsNeitherObeyedNorHeard) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kNobody = 65534;
  const std::string squatted = testName("squatted");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t squatter = fork();
  if (squatter == 0) {
    close(ready[0]);
    if (setuid(kNobody) != 0) _exit(1);
    auto held = SingleInstance::acquire(squatted);
    const char byte = held->role() == SingleInstance::Role::kFirst ? 1 : 0;
    (void)!write(ready[1], &byte, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  EXPECT_EQ(byte, 1);
  EXPECT_EQ(SingleInstance::acquire(squatted)->role(), SingleInstance::Role::kUnavailable);
  kill(squatter, SIGKILL);
  waitpid(squatter, nullptr, 0);

  const std::string ours = testName("ours");
  auto first = SingleInstance::acquire(ours);
  ASSERT_EQ(first->role(), SingleInstance::Role::kFirst);
  EXPECT_EQ(inChild([&] {
              if (setuid(kNobody) != 0) return 2;
              if (SingleInstance::acquire(ours)->role() != SingleInstance::Role::kUnavailable) return 1;
              // Asking anyway, by hand, as a hostile program would.
              sockaddr_un address{};
              address.sun_family = AF_UNIX;
              std::memcpy(address.sun_path + 1, ours.data(), ours.size());
              int fd = socket(AF_UNIX, SOCK_STREAM, 0);
              const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + ours.size());
              if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) return 3;
              return send(fd, "raise\n", 6, MSG_NOSIGNAL) == 6 ? 0 : 4;
            }),
            0);
  EXPECT_FALSE(first->takeRaiseRequests()) << "a connection of another user is refused unread";
}

}  // namespace
}  // namespace Tindral::platform
