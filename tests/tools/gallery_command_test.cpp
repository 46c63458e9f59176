// tindral-gallery writes its pictures, refuses bad arguments and reports a folder it
// cannot write to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "tools/gallery/gallery_command.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and runs the command in-process, with its output and
// errors captured as text.
class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tindral-gallery-XXXXXX").string();
    // mkdtemp replaces the six X characters in place and creates the folder, so it needs a
    // writable string, which holds the real name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  int run(const std::vector<std::string>& args) {
    // Empties both streams first, so a check after run sees the text of that call alone.
    out.str("");
    err.str("");
    return runGallery(args, out, err);
  }

  fs::path dir;
  std::ostringstream out, err;
};

TEST_F(Gallery, WritesEveryPictureIntoANewFolderAndNamesEach) {
  // Neither of the two levels exists yet, so the command has to create the parent as well.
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
    // A PNG file starts with a non-text byte followed by the letters PNG, hence the comparison
    // from the second byte. The array starts zeroed, so a file that is too short fails too.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << entry.path();
    // Each file found in the folder must also be named in the output.
    EXPECT_NE(out.str().find(entry.path().string()), std::string::npos) << "not reported: " << entry.path();
  }
  for (const char* name :
       {"knobs.png", "popup_presets.png", "backdrop.png", "section.png", "displays_defaults.png"}) {
    EXPECT_TRUE(fs::exists(target / name)) << name;
  }
  // A lower bound, so further pictures can be added without touching the test.
  EXPECT_GE(files, 8);
}

TEST_F(Gallery, BadArgumentsPrintTheUsageAndExitWithTwo) {
  // No argument, an empty folder name, too many names, a --page with parts missing or empty, and a
  // misspelt option with an otherwise valid shape.
  const std::vector<std::vector<std::string>> cases = {{},
                                                       {""},
                                                       {"a", "b"},
                                                       {"--page"},
                                                       {"--page", "osc"},
                                                       {"--page", "osc", ""},
                                                       {"--pages", "osc", "x.png"}};
  for (const auto& args : cases) {
    EXPECT_EQ(run(args), 2);
    EXPECT_TRUE(err.str().starts_with("usage: tindral-gallery OUTDIR\n")) << err.str();
    EXPECT_EQ(out.str(), "");
  }
  // The same usage text is a success when asked for: it goes to the normal output with exit code
  // 0, not to the error stream with 2.
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_TRUE(out.str().starts_with("usage: tindral-gallery OUTDIR\n")) << out.str();
  EXPECT_NE(out.str().find("--page osc|fx|heat|global FILE.png"), std::string::npos);
  EXPECT_EQ(err.str(), "");
}

// Width and height from a PNG file's header chunk; 0 x 0 when it is no PNG.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& file) {
  std::ifstream png(file, std::ios::binary);
  // Enough for the 8-byte signature, the 4-byte length and 4-byte type of the first chunk, then
  // width and height at offsets 16 and 20.
  unsigned char head[24] = {};
  png.read(reinterpret_cast<char*>(head), sizeof head);
  // A read that ends before 24 bytes sets the stream's fail state, so a truncated file also gives
  // 0 x 0.
  if (!png || std::string(reinterpret_cast<char*>(head) + 1, 3) != "PNG") return {0, 0};
  auto word = [&](int at) {
    // PNG stores numbers with the highest byte first: 0, 0, 3, 232 gives 3 * 256 + 232 = 1000.
    // Each shifted byte is widened to unsigned first, so the top one cannot run into a sign bit.
    return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) |
           head[at + 3];
  };
  return {word(16), word(20)};
}

TEST_F(Gallery, DrawsEachPageOfTheWholeEditor) {
  std::vector<std::uintmax_t> sizes;
  for (const char* page : {"osc", "fx", "heat", "global"}) {
    SCOPED_TRACE(page);
    const fs::path file = dir / (std::string(page) + ".png");
    // Stops at the first page that fails, because the checks below read the file it should have
    // written.
    ASSERT_EQ(run({"--page", page, file.string()}), 0) << err.str();
    EXPECT_EQ(out.str(), file.string() + "\n");
    EXPECT_EQ(pngSize(file), std::make_pair(1000u, 640u));
    sizes.push_back(fs::file_size(file));
  }
  // Four different pictures, not the same page four times.
  std::sort(sizes.begin(), sizes.end());
  // unique only finds equal neighbours, hence the sort. File size stands in for content here, so
  // two pages of equal size would fail the check.
  EXPECT_EQ(std::unique(sizes.begin(), sizes.end()), sizes.end());

  // An unknown page counts as a bad argument and gives 2, while a file that cannot be written
  // gives 1. The missing folder is not created for --page, unlike OUTDIR.
  EXPECT_EQ(run({"--page", "mixer", (dir / "m.png").string()}), 2);
  EXPECT_NE(err.str().find("unknown page \"mixer\""), std::string::npos) << err.str();
  EXPECT_EQ(run({"--page", "osc", (dir / "missing" / "osc.png").string()}), 1);
  EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
}

TEST_F(Gallery, AFolderThatCannotBeMadeIsReportedWithOne) {
  // A regular file stands where a folder is needed, once as the target itself and once as its
  // parent. This blocks creation even for a user whom permissions would not stop.
  const fs::path file = dir / "plain-file";
  std::ofstream(file) << "x";
  for (const fs::path& target : {file, file / "below"}) {
    EXPECT_EQ(run({target.string()}), 1) << target;
    // The message must name the folder that was asked for, and nothing may be reported as written.
    EXPECT_NE(err.str().find(target.string()), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace Tindral
