// The folder lookups with their fallbacks, including a bare environment.
#include "platform/folders.h"

#include <sys/stat.h>

#include "platform_test_support.h"
#include "tests/support/unblock_fifo.h"

#include <pwd.h>
#include <unistd.h>

namespace Tindral::test {
namespace {

// Checks where the home, config, runtime and documents folders are found, and the path helpers
// built around them. The tests steer the lookups through four environment variables and, for
// documents, through a user-dirs.dirs file in a temporary config folder. Variables and files
// change in the middle of a test and the next call must follow, so a lookup that kept its first
// answer would fail here.
class Folders : public TempFolderTest {
 protected:
  SavedEnv home_{"HOME"};
  SavedEnv config_{"XDG_CONFIG_HOME"};
  SavedEnv runtime_{"XDG_RUNTIME_DIR"};
  SavedEnv tmpdir_{"TMPDIR"};
};

// The home folder the password database gives the effective user.
std::string passwordHome() {
  // The entry belongs to the C library and a later lookup may overwrite it, so the path is
  // returned as a string of its own. A user without an entry gives an empty string.
  const passwd* entry = getpwuid(geteuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST_F(Folders, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
  const std::string home = passwordHome();
  ASSERT_TRUE(home.starts_with("/")) << "the test user has no home folder in the password database";
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("TMPDIR");
  // Unset or empty (an empty HOME must not put folders at the root of the file system).
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    // Null stands for an unset variable, because setenv() needs a real string.
    if (value)
      ::setenv("HOME", value, 1);
    else
      ::unsetenv("HOME");
    EXPECT_EQ(platform::homeFolder(), home);
    EXPECT_EQ(platform::configFolder(), platform::joinPath(home, ".config"));
    // Only an absolute path is asked for, since the real user's own user-dirs.dirs may name any
    // documents folder.
    EXPECT_TRUE(platform::documentsFolder().starts_with("/")) << platform::documentsFolder();
    EXPECT_EQ(platform::runtimeFolder(), "/tmp");
  }
  ::setenv("HOME", "/home/me", 1);
  EXPECT_EQ(platform::homeFolder(), "/home/me") << "HOME, when set, comes first";
}

TEST_F(Folders, XdgVariablesCountOnlyWhenAbsolute) {
  ::setenv("HOME", "/home/me", 1);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::configFolder(), "/home/me/.config");
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(platform::configFolder(), "/home/me/.config");
  ::setenv("XDG_CONFIG_HOME", "/etc/me", 1);
  EXPECT_EQ(platform::configFolder(), "/etc/me");

  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(platform::runtimeFolder(), "/run/user/1000");
  ::setenv("XDG_RUNTIME_DIR", "run", 1);
  ::setenv("TMPDIR", "/var/tmp", 1);
  // A relative XDG_RUNTIME_DIR is passed over and TMPDIR is next in line; once that is relative
  // too, /tmp remains.
  EXPECT_EQ(platform::runtimeFolder(), "/var/tmp");
  ::setenv("TMPDIR", "tmp", 1);
  EXPECT_EQ(platform::runtimeFolder(), "/tmp");
}

TEST_F(Folders, DocumentsComeFromUserDirsInTheConfigFolder) {
  const fs::path home = root_ / "home";
  const fs::path config = root_ / "config";
  fs::create_directories(home);
  fs::create_directories(config);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // No user-dirs.dirs exists yet, so this is the fallback below the home folder.
  EXPECT_EQ(platform::documentsFolder(), home.string() + "/Documents");
  write(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(platform::documentsFolder(), home.string() + "/Papers");
  // Without HOME a $HOME entry is the password database's home folder.
  ::unsetenv("HOME");
  // The file is still found, because XDG_CONFIG_HOME names its folder without any help from HOME.
  EXPECT_EQ(platform::documentsFolder(), passwordHome() + "/Papers");
  write(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(platform::documentsFolder(), "/srv/docs");
}

TEST_F(Folders, UserDirsIsReadLineByLineAndAFileThatIsNoFileIsPassedOver) {
  const fs::path config = root_ / "config";
  fs::create_directories(config);
  ::setenv("HOME", "/home/me", 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // The commented line is skipped and the indented one gives /home/me/First. The unquoted
  // /plain/last then replaces it, losing its trailing space and carriage return. The final line
  // has no newline and a relative value, so it does not displace the one before.
  write(config / "user-dirs.dirs",
        "# XDG_DOCUMENTS_DIR=\"/commented\"\r\n  XDG_DOCUMENTS_DIR=\"$HOME/First\"\r\n"
        "XDG_MUSIC_DIR=\"/music\"\r\nXDG_DOCUMENTS_DIR=/plain/last \r\nXDG_DOCUMENTS_DIR=relative");
  EXPECT_EQ(platform::documentsFolder(), "/plain/last");

  // A pipe in its place must not keep the lookup waiting for a writer: the fallback.
  fs::remove(config / "user-dirs.dirs");
  // Opening a pipe to read normally blocks until someone opens it to write, so a lookup that
  // simply opened the path would hang.
  ASSERT_EQ(::mkfifo((config / "user-dirs.dirs").c_str(), 0600), 0);
  std::string documents;
  EXPECT_TRUE(
      finishesWithoutAWriter(config / "user-dirs.dirs", [&] { documents = platform::documentsFolder(); }));
  EXPECT_EQ(documents, "/home/me/Documents");
}

TEST_F(Folders, ConfigFileAndEnsureFolder) {
  ::setenv("HOME", "/home/me", 1);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::configFile("settings.txt"), fs::path("/home/me/.config/Tindral/settings.txt"));
  // Without HOME the password database's home folder stands in.
  ::unsetenv("HOME");
  const std::string home = passwordHome();
  // With no home folder at all the result is an empty path, not one relative to the current
  // folder.
  EXPECT_EQ(platform::configFile("settings.txt"),
            home.empty() ? fs::path() : fs::path(home) / ".config" / "Tindral" / "settings.txt");

  // An empty string means success, and missing parents are created along the way; otherwise the
  // result is the message to show.
  EXPECT_EQ(platform::ensureFolder(root_ / "a" / "b"), "");
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b"));
  EXPECT_EQ(platform::ensureFolder(root_ / "a" / "b"), "");  // already there
  write(root_ / "file", "in the way");
  EXPECT_EQ(platform::ensureFolder(root_ / "file" / "sub"),
            "cannot create the folder " + (root_ / "file" / "sub").string() + " (Not a directory)");
  EXPECT_NE(platform::ensureFolder(root_ / "file"), "");  // a file of that name is no folder
}

TEST_F(Folders, HomeAsTildeShortensOnlyTheHomeFolderItself) {
  ::setenv("HOME", "/home/me/", 1);
  EXPECT_EQ(platform::homeAsTilde("/home/me"), "~");
  EXPECT_EQ(platform::homeAsTilde("/home/me/.config/Tindral/app-sound.txt"),
            "~/.config/Tindral/app-sound.txt");
  // Sharing the first characters is not enough: after /home/me the path must end or go on with a
  // separator.
  EXPECT_EQ(platform::homeAsTilde("/home/meadow/x"), "/home/meadow/x");
  EXPECT_EQ(platform::homeAsTilde("/etc/x"), "/etc/x");
  ::setenv("HOME", "/", 1);
  // With / as home every absolute path would lie below it, so nothing is shortened.
  EXPECT_EQ(platform::homeAsTilde("/etc/x"), "/etc/x");
  ::unsetenv("HOME");
  EXPECT_EQ(platform::homeAsTilde("/home/me/x"), "/home/me/x");
}

// The separator is added only if the first part is neither empty nor already ends in one; an empty
// first part must not turn "b" into "/b".
TEST(JoinPath, PutsOneSeparatorBetweenTheParts) {
  EXPECT_EQ(platform::joinPath("/a", "b"), "/a/b");
  EXPECT_EQ(platform::joinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(platform::joinPath("/", "b"), "/b");
  EXPECT_EQ(platform::joinPath("", "b"), "b");
}

}  // namespace
}  // namespace Tindral::test
