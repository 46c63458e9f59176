// openFolder: the opener gets the path as one argument, untouched by any shell.
#include "platform/open_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Tindral::platform {
namespace {

namespace fs = std::filesystem;

TEST(OpenFolder, PassesThePathAsOneArgumentWithoutAShell) {
  char pattern[] = "/tmp/tindral-open-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // A stand-in opener that writes its arguments, one per line, into args.txt.
  const std::string opener = dir + "/fake-opener";
  {
    // The inner block closes the script before it runs: an executable still open for writing fails
    // to start with ETXTBSY.
    std::ofstream script(opener);
    // The arguments go to a .part file that mv then renames, so the polling loop never reads a
    // half-written args.txt.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << dir << "/args.txt.part\"\n"
           << "mv \"" << dir << "/args.txt.part\" \"" << dir << "/args.txt\"\n";
  }
  ASSERT_EQ(chmod(opener.c_str(), 0755), 0);

  const auto run = [&](const std::string& path) {
    // A list left by the previous run would end the wait at once and be read as this run's.
    fs::remove(dir + "/args.txt");
    EXPECT_TRUE(openFolder(path, opener.c_str()));
    // Waits up to 2 s (200 times 10 ms); if nothing appears, the list stays empty and the
    // comparison fails.
    for (int i = 0; i < 200 && !fs::exists(dir + "/args.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir + "/args.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };

  // A shell would split this at the spaces and semicolon and run touch, creating the file checked
  // for below.
  const std::string tricky = dir + "/Tindral Samples; $(touch " + dir + "/pwned) `id` 'q'";
  EXPECT_EQ(run(tricky), std::vector<std::string>{tricky});
  EXPECT_FALSE(fs::exists(dir + "/pwned"));
  EXPECT_EQ(run("-n folder"), std::vector<std::string>{"./-n folder"}) << "no path reads as an option";

  EXPECT_FALSE(openFolder(dir, (dir + "/no-such-opener").c_str()));
  EXPECT_FALSE(openFolder("", opener.c_str()));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace Tindral::platform
