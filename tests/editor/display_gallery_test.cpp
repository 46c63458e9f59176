// The display gallery writes one picture per setting and preset, and reports a folder it
// cannot write to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "editor/displays/display_gallery.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;

// Runs the gallery writer twice, first into a fresh temporary folder and then into one that does
// not exist, and compares return code, files and both message streams.
TEST(DisplayGallery, WritesEverySettingAndPresetAndReportsAFolderItCannotWrite) {
  std::string pattern = (fs::temp_directory_path() / "tindral-displays-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and the path can be taken
  // from it only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ostringstream out, err;
  ASSERT_EQ(writeDisplayGallery(dir.string(), out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  for (const char* name :
       {"displays_defaults.png", "displays_basic_shapes_0.png", "displays_high_pass_20k.png",
        "displays_delay_dry.png", "displays_heat_split_close.png", "displays_reverb_full.png",
        "displays_preset_heat_reese.png", "displays_preset_zel_dreams.png",
        "displays_preset_fold_siren.png"}) {
    EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_NE(out.str().find((dir / name).string()), std::string::npos) << name;
  }

  // Only out needs clearing: err was just found empty, so any text in it later comes from the
  // failing call.
  out.str("");
  EXPECT_EQ(writeDisplayGallery((dir / "missing").string(), out, err), 1);
  EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace Tindral
