// tindral-render and the files it is given: output paths that cannot take a WAV file,
// preset files that are no presets, names with line breaks, and appending bit for bit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "offline/wav_reader.h"
#include "temp_folder.h"
#include "tools/render/render_tool.h"

namespace Tindral {
namespace {

using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

// The status starts at -1, so a run that never took place cannot pass for success.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The tool runs inside the test process, with string streams in place of stdout and stderr. The
// arguments start at the first option, without a program name.
ToolRun runTool(std::vector<std::string> args) {
  std::ostringstream out;
  std::ostringstream err;
  ToolRun run;
  run.status = runRenderTool(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A short render to `path` with extra arguments.
ToolRun renderTo(const std::string& path, std::vector<std::string> extra = {}) {
  // A twentieth of a second with no tail keeps each render quick.
  std::vector<std::string> args = {"--hold", "0.05", "--tail", "0", "-o", path};
  args.insert(args.end(), extra.begin(), extra.end());
  return runTool(args);
}

// The whole error text is compared, so a second line or a missing line end fails as well, and
// nothing may reach the normal output.
void expectOneLine(const ToolRun& run, int status, const std::string& line) {
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.err, "tindral-render: " + line + "\n");
  EXPECT_TRUE(run.out.empty()) << run.out;
}

// A WAV file of this program's layout holding the given 24-bit samples, as bytes.
std::string wavBytes(const std::vector<uint8_t>& samples, uint32_t rate = 48000) {
  // WAV numbers are little-endian: 48000 (0xBB80) becomes 80 BB 00 00. The braces make a string of
  // exactly four characters, zeros included.
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const auto size = static_cast<uint32_t>(samples.size());
  // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header plus the samples
  // minus 8. The literals with zero bytes need their explicit length 4, or the string would end at
  // the first zero. They stand for PCM with 2 channels, then 6 bytes a frame and 24 bits a sample,
  // hence rate * 6 bytes a second.
  std::string bytes = "RIFF" + u32(size + 36) + "WAVEfmt " + u32(16) + std::string("\x01\x00\x02\x00", 4) +
                      u32(rate) + u32(rate * 6) + std::string("\x06\x00\x18\x00", 4) + "data" + u32(size);
  return bytes + std::string(samples.begin(), samples.end());
}

TEST(RenderFiles, AnOutputPathThatCannotTakeAFileSaysWhatToChange) {
  TempFolder folder;
  const std::string base = folder.path().string();
  writeTextFile(folder / "plain.txt", "x");
  // Opening a FIFO for writing normally blocks until a reader comes, so a tool that opened this
  // path first would hang the test.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string line;
  };
  // With several levels missing, the message names the file's direct parent (/a/b), not the first
  // missing one. In the last case both the path and the folder are quoted, since each holds the
  // line break.
  const Case cases[] = {
      {"/dev/null",
       "cannot write /dev/null: it is not a regular file (a device, pipe or socket); -o takes the path of a "
       "WAV "
       "file to create or replace"},
      {base + "/pipe",
       "cannot write " + base +
           "/pipe: it is not a regular file (a device, pipe or socket); -o takes the path of a WAV file to "
           "create or replace"},
      {base + "/new/", "cannot write " + base +
                           "/new/: the path names a folder (it ends in '/'); give a file name, such as " +
                           base + "/new/out.wav"},
      {base, "cannot write " + base + ": it is a folder; give a file name, such as " + base + "/out.wav"},
      {base + "/new/x.wav",
       "cannot write " + base + "/new/x.wav: the folder " + base +
           "/new does not exist; create it first, or give a path in a folder that exists"},
      {base + "/a/b/x.wav",
       "cannot write " + base + "/a/b/x.wav: the folder " + base +
           "/a/b does not exist; create it first, or give a path in a folder that exists"},
      {base + "/plain.txt/x.wav", "cannot write " + base + "/plain.txt/x.wav: " + base +
                                      "/plain.txt is not a folder; -o needs a path in a folder"},
      {base + "/new\nline/x.wav",
       "cannot write \"" + base + "/new\\nline/x.wav\": the folder \"" + base +
           "/new\\nline\" does not exist; create it first, or give a path in a folder "
           "that exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // With --append too: the path is checked before the file is opened (a FIFO is never waited on).
    expectOneLine(renderTo(c.path), 1, c.line);
    expectOneLine(renderTo(c.path, {"--append"}), 1, c.line);
  }
  // A refused path must leave no trace: the missing folder is not created, and the file used as a
  // folder keeps its content.
  EXPECT_FALSE(std::filesystem::exists(folder / "new"));
  EXPECT_EQ(readTextFile(folder / "plain.txt"), "x");
}

TEST(RenderFiles, ANameWithALineBreakIsQuotedInEveryMessage) {
  TempFolder folder;
  const std::string name = (folder / "odd\nname.wav").string();
  // Here the backslash and the n are two characters, the way the message has to print the line
  // break in `name`.
  const std::string escaped = (folder / "odd\\nname.wav").string();
  const std::string shown = '"' + escaped + '"';
  const ToolRun done = renderTo(name);
  ASSERT_EQ(done.status, 0) << done.err;
  // rfind with position 0 only matches at the start, so this tests for a prefix.
  EXPECT_EQ(done.out.rfind(shown + ": ", 0), 0u) << done.out;
  EXPECT_EQ(std::count(done.out.begin(), done.out.end(), '\n'), 1);

  // The added x makes a name that no file has, so the lookup itself fails. Status 2 goes with a
  // preset that cannot be used, 1 with failures on the output or MIDI file.
  expectOneLine(
      runTool({"--preset", name + "x", "-o", name}), 2,
      "--preset \"" + escaped + "x\": no factory preset or preset file of that name (see --list-presets)");
  // `name` now holds the WAV file written above, so it exists but is no MIDI file. The wording is
  // left open; just the quoted name and the single line count.
  const ToolRun midi = runTool({"--midi", name, "-o", (folder / "x.wav").string()});
  EXPECT_EQ(midi.status, 1);
  EXPECT_EQ(std::count(midi.err.begin(), midi.err.end(), '\n'), 1) << midi.err;
  EXPECT_NE(midi.err.find(shown), std::string::npos) << midi.err;
}

TEST(RenderFiles, AFileWithoutAParameterLineIsNoPreset) {
  TempFolder folder;
  const std::string out = (folder / "out.wav").string();
  // The near misses matter most: a key=value line with a word as key, a preset header with only a
  // name, and numbered lines whose values 2 and -1 do not count as usable.
  const struct {
    const char* name;
    std::string text;
  } files[] = {
      {"sound.wav", wavBytes({0x00, 0x00, 0x80, 0x01, 0x02, 0x03})},
      {"notes.txt", "shopping list\nmilk=2 litres\n"},
      {"empty.tdp", ""},
      {"header.tdp", "Tindral preset 2\nname=Nothing\n"},
      {"bad-values.tdp", "Tindral preset 2\n5=2\n6=-1\nx=0.5\n"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = (folder / file.name).string();
    writeTextFile(path, file.text);
    expectOneLine(
        runTool({"--preset", path, "-o", out}), 2,
        "--preset " + path +
            ": not a preset file (no parameter line in it; see --list-presets for the factory names)");
    // The preset is refused before any output file appears.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // One usable line is enough: the rest of the sound is the defaults.
  writeTextFile(folder / "one.tdp", "Tindral preset 2\n5=1\n");
  EXPECT_EQ(
      runTool({"--preset", (folder / "one.tdp").string(), "--hold", "0.05", "--tail", "0", "-o", out}).status,
      0);
}

TEST(RenderFiles, AppendCopiesTheOldSamplesBitForBit) {
  TempFolder folder;
  const std::string path = (folder / "theirs.wav").string();
  // The most negative 24-bit value (00 00 80), which this program never writes itself,
  // beside the most positive one and a few others.
  const std::vector<uint8_t> old = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x80,
                                    0x00, 0x00, 0x00, 0x34, 0x12, 0xF0, 0x00, 0x00, 0x80};
  // Little-endian, 00 00 80 is -8388608 and FF FF 7F is 8388607. The 18 bytes are six samples, or
  // three stereo frames, so the appended part starts on a frame boundary. Decoding and encoding
  // again could change the lowest value, which is why the bytes themselves are compared below.
  writeTextFile(path, wavBytes(old));
  const ToolRun run = renderTo(path, {"--append"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = readTextFile(path);
  // Strictly more than the 44-byte header and the old samples, so something new was really
  // appended.
  ASSERT_GT(bytes.size(), 44u + old.size());
  EXPECT_EQ(bytes.substr(44, old.size()), std::string(old.begin(), old.end()));
  const std::optional<WavContents> both = readWav(path);
  ASSERT_TRUE(both.has_value());
  // `frames` holds interleaved samples, two for each stereo frame.
  const size_t frames = both->frames.size() / 2;
  // The summary counts the whole file, and its peak is the old full-scale sample's.
  EXPECT_EQ(run.out.rfind(path + ": " + std::to_string(frames) + " frames, ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(" s, peak 1.0000\n"), std::string::npos) << run.out;
}

TEST(RenderFiles, AppendRefusalsSayWhy) {
  TempFolder folder;
  const std::string wav = (folder / "at44.wav").string();
  // Six zero bytes are one silent stereo frame, enough for a valid file at the other rate.
  writeTextFile(wav, wavBytes({0, 0, 0, 0, 0, 0}, 44100));
  expectOneLine(
      renderTo(wav, {"--append"}), 1,
      "cannot append to " + wav + ": its rate is 44100 Hz, not 48000 Hz (render with --rate 44100)");
  // Following the advice in the message works, which also shows that the refused run left the file
  // usable.
  EXPECT_EQ(renderTo(wav, {"--append", "--rate", "44100"}).status, 0);

  const std::string text = (folder / "notes.txt").string();
  // With more than 44 bytes, the file cannot be refused for its size alone; the content has to be
  // looked at.
  writeTextFile(text, "keep me, I am long enough to hold a WAV header of forty-four bytes");
  expectOneLine(renderTo(text, {"--append"}), 1,
                "cannot append to " + text + ": not a WAV file of this tool");
  EXPECT_EQ(readTextFile(text), "keep me, I am long enough to hold a WAV header of forty-four bytes");

  // Root may open a file whatever its mode says, so the refusal cannot be provoked when the test
  // runs as root.
  if (geteuid() != 0) {
    const std::string locked = (folder / "locked.wav").string();
    // The file is a valid WAV at the default rate, so its mode is the only reason left to refuse.
    // Mode 0200 allows writing but not reading, and appending needs to read the old samples.
    writeTextFile(locked, wavBytes({0, 0, 0, 0, 0, 0}));
    ::chmod(locked.c_str(), 0200);
    expectOneLine(renderTo(locked, {"--append"}), 1, "cannot append to " + locked + ": Permission denied");
  }
}

}  // namespace
}  // namespace Tindral
