// What tindral-render tells the user: its usage when run bare, a warning for notes it keeps
// silent, and the system's reason when the output cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tools/render/render_options.h"
#include "tools/render/render_tool.h"

namespace Tindral {
namespace {

using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

struct ToolOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

ToolOutcome run(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  ToolOutcome result;
  result.status = runRenderTool(args, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

TEST(RenderMessages, WithoutArgumentsTheUsageIsPrinted) {
  const ToolOutcome bare = run({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.err, usageText());
  EXPECT_TRUE(bare.out.empty());
}

// At 48 kHz the limit is 12 kHz: note 126 (11.8 kHz) sounds, note 127 (12.5 kHz) does not.
TEST(RenderMessages, NotesAboveAQuarterOfTheRateGetAWarning) {
  TempFolder folder;
  const std::string path = (folder / "high.wav").string();
  const ToolOutcome high =
      run({"--note", "126", "--note", "127", "--hold", "0.1", "--tail", "0", "-o", path});
  EXPECT_EQ(high.status, 0) << high.err;
  EXPECT_EQ(std::count(high.err.begin(), high.err.end(), '\n'), 1) << high.err;
  EXPECT_EQ(high.err.rfind("tindral-render: warning: note 127 (12544 Hz)", 0), 0u) << high.err;
  EXPECT_NE(high.err.find("12000 Hz"), std::string::npos) << high.err;

  const ToolOutcome faster =
      run({"--rate", "96000", "--note", "127", "--hold", "0.1", "--tail", "0", "-o", path});
  EXPECT_EQ(faster.status, 0);
  EXPECT_TRUE(faster.err.empty()) << faster.err;
}

TEST(RenderMessages, AnOutputThatCannotBeWrittenSaysWhy) {
  TempFolder folder;
  const std::string missing = (folder / "no-folder" / "x.wav").string();
  const ToolOutcome nowhere = run({"--hold", "0.1", "--tail", "0", "-o", missing});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err, "tindral-render: cannot write " + missing + ": the folder " +
                             (folder / "no-folder").string() +
                             " does not exist; create it first, or give a path in a folder that exists\n");

  // A file the user made read-only is kept as it is.
  const std::string kept = (folder / "kept.wav").string();
  writeTextFile(kept, "keep me");
  ::chmod(kept.c_str(), 0444);
  const ToolOutcome readOnly = run({"--hold", "0.1", "--tail", "0", "-o", kept});
  EXPECT_EQ(readOnly.status, 1);
  EXPECT_EQ(readOnly.err, "tindral-render: cannot write " + kept + ": Permission denied\n");
  EXPECT_EQ(readTextFile(kept), "keep me");
}

}  // namespace
}  // namespace Tindral
