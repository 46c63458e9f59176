// The settings file: values found by key, replaced in place, other lines kept as they
// stand, a refused file not read, and the write going through the safe write.
#include "platform/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Tindral::platform {
namespace {

TEST(SettingsFile, KeepsUnknownLinesAndReplacesKeysWhereTheyStand) {
  SettingsFile s =
      SettingsFile::parse("zoom=1.5\r\nno equals sign\naudio.backend=alsa\naudio.backend=jack\n");
  EXPECT_EQ(s.get("audio.backend"), "jack");  // the last one holds
  EXPECT_EQ(s.get("zoom"), "1.5");
  EXPECT_FALSE(s.get("audio").has_value());
  s.set("audio.backend", "auto\nextra=1");  // a value is one line
  s.set("audio.device", "hw:1");
  EXPECT_EQ(s.text(), "zoom=1.5\nno equals sign\naudio.backend=auto\naudio.device=hw:1\n");
  s.erase("zoom");
  EXPECT_EQ(s.text(), "no equals sign\naudio.backend=auto\naudio.device=hw:1\n");
}

TEST(SettingsFile, WritesSafelyIntoANewFolderAndRefusesAFolderAsTheFile) {
  char pattern[] = "/tmp/tindral-settings-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  SettingsFile s;
  s.set("audio.backend", "jack");
  EXPECT_EQ(s.write(dir / "Tindral" / "settings.txt"), "");
  EXPECT_EQ(SettingsFile::read(dir / "Tindral" / "settings.txt").get("audio.backend"), "jack");
  std::string problem;
  EXPECT_FALSE(SettingsFile::read(dir / "missing.txt", &problem).get("audio.backend"));
  EXPECT_EQ(problem, "") << "a missing file is no problem";
  EXPECT_FALSE(SettingsFile::read(dir / "Tindral", &problem).get("audio.backend"));
  EXPECT_NE(problem, "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Tindral::platform
