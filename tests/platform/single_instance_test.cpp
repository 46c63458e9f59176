// The single-instance lock and raise socket, across real processes where it matters.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Tindral::platform {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tindral-instance-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string folder;
};

TEST_F(SingleInstanceTest, TheFirstHoldsTheLockAndASecondAsksItToRaise) {
  auto first = SingleInstance::acquire(folder, "TestApp");
  ASSERT_EQ(first->role(), SingleInstance::Role::kFirst);
  ASSERT_GE(first->listenFd(), 0);
  EXPECT_FALSE(first->takeRaiseRequests());

  // The second start is its own process, as it would be.
  pid_t child = fork();
  if (child == 0) {
    auto second = SingleInstance::acquire(folder, "TestApp");
    _exit(second->role() == SingleInstance::Role::kSecond && second->requestRaise() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(first->takeRaiseRequests());
  EXPECT_FALSE(first->takeRaiseRequests()) << "one request, one raise";
}

TEST_F(SingleInstanceTest, ALockFileOfACrashedRunNeverBlocks) {
  pid_t child = fork();
  if (child == 0) {
    auto crashed = SingleInstance::acquire(folder, "TestApp");
    if (crashed->role() != SingleInstance::Role::kFirst) _exit(1);
    abort();  // no clean-up: lock file and socket stay behind
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fs::exists(folder + "/TestApp.lock"));
  EXPECT_TRUE(fs::exists(folder + "/TestApp.sock"));

  auto next = SingleInstance::acquire(folder, "TestApp");
  EXPECT_EQ(next->role(), SingleInstance::Role::kFirst);
  EXPECT_GE(next->listenFd(), 0) << "the dead run's socket is replaced";
  auto second = SingleInstance::acquire(folder, "TestApp");  // same process, new descriptor
  EXPECT_EQ(second->role(), SingleInstance::Role::kSecond);
  EXPECT_TRUE(second->requestRaise());
  EXPECT_TRUE(next->takeRaiseRequests());
}

TEST_F(SingleInstanceTest, WithTheFirstGoneASecondBecomesFirstAndNobodyListensMeanwhile) {
  {
    auto first = SingleInstance::acquire(folder, "TestApp");
    ASSERT_EQ(first->role(), SingleInstance::Role::kFirst);
  }
  EXPECT_FALSE(fs::exists(folder + "/TestApp.sock"));
  auto again = SingleInstance::acquire(folder, "TestApp");
  EXPECT_EQ(again->role(), SingleInstance::Role::kFirst);
}

TEST_F(SingleInstanceTest, AFolderOthersCanWriteIsNotUsedDirectly) {
  // A shared folder (as the temporary folder is) gets a private subfolder of ours.
  std::string shared = folder + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  auto refused = SingleInstance::acquire(shared, "TestApp");
  EXPECT_EQ(refused->role(), SingleInstance::Role::kUnavailable);
  std::string own = SingleInstance::privateFolder(shared);
  EXPECT_EQ(own, shared + "/tindral-" + std::to_string(getuid()));
  struct stat st {};
  ASSERT_EQ(lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(SingleInstance::privateFolder(folder), folder) << "a private folder is used as it is";

  // Someone else's link in place of our folder is refused, not followed.
  std::string trap = folder + "/trap";
  ASSERT_EQ(mkdir(trap.c_str(), 0777), 0);
  ASSERT_EQ(chmod(trap.c_str(), 01777), 0);
  fs::create_symlink(folder, trap + "/tindral-" + std::to_string(getuid()));
  EXPECT_EQ(SingleInstance::privateFolder(trap), "");
  EXPECT_EQ(SingleInstance::privateFolder(""), "");
}

TEST_F(SingleInstanceTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  std::string target = folder + "/elsewhere";
  std::ofstream(target) << "keep";
  fs::create_symlink(target, folder + "/TestApp.lock");
  auto instance = SingleInstance::acquire(folder, "TestApp");
  EXPECT_EQ(instance->role(), SingleInstance::Role::kUnavailable);
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

}  // namespace
}  // namespace Tindral::platform
