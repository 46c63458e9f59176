// tindral-gallery writes its pictures, refuses bad arguments and reports a folder it
// cannot write to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/gallery/gallery_command.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;

class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tindral-gallery-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  int run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return runGallery(args, out, err);
  }

  fs::path dir;
  std::ostringstream out, err;
};

TEST_F(Gallery, WritesEveryPictureIntoANewFolderAndNamesEach) {
  const fs::path target = dir / "new" / "pictures";
  ASSERT_EQ(run({target.string()}), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(target)) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".png");
    EXPECT_GT(entry.file_size(), 100u) << entry.path();
    std::ifstream png(entry.path(), std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << entry.path();
    EXPECT_NE(out.str().find(entry.path().string()), std::string::npos) << "not reported: " << entry.path();
  }
  for (const char* name :
       {"knobs.png", "popup_presets.png", "backdrop.png", "section.png", "displays_defaults.png"}) {
    EXPECT_TRUE(fs::exists(target / name)) << name;
  }
  EXPECT_GE(files, 8);
}

TEST_F(Gallery, BadArgumentsPrintOneUsageLineAndExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {{}, {""}, {"a", "b"}, {"--help"}};
  for (const auto& args : cases) {
    EXPECT_EQ(run(args), 2);
    EXPECT_EQ(err.str(), "usage: tindral-gallery OUTDIR\n");
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(Gallery, AFolderThatCannotBeMadeIsReportedWithOne) {
  const fs::path file = dir / "plain-file";
  std::ofstream(file) << "x";
  for (const fs::path& target : {file, file / "below"}) {
    EXPECT_EQ(run({target.string()}), 1) << target;
    EXPECT_NE(err.str().find(target.string()), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace Tindral
