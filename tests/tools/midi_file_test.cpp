// The standard MIDI file reader: what it reads, what it refuses and why, and the file read
// with its size limit.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi_fixtures.h"
#include "temp_folder.h"
#include "tools/render/midi_file.h"
#include "tools/render/midi_input.h"
#include "tools/render/render_options.h"

namespace Tindral {
namespace {

using namespace testing;

// Building the string from an iterator range keeps zero bytes, which every MIDI header holds (its
// length field is 00 00 00 06).
void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
  writeTextFile(path, std::string(bytes.begin(), bytes.end()));
}

TEST(MidiFile, ReadsChannelMessagesInTimeOrder) {
  for (const ReadableMidi& file : readableMidiFiles()) {
    SCOPED_TRACE(file.what);
    const MidiFileParse parse = parseMidiFile(file.bytes);
    // These two checks are ASSERTs because the loop dereferences the messages and indexes them by
    // the expected count.
    ASSERT_TRUE(parse.messages.has_value()) << parse.problem;
    ASSERT_EQ(parse.messages->size(), file.messages.size());
    for (size_t i = 0; i < file.messages.size(); ++i) {
      const MidiFileMessage& got = (*parse.messages)[i];
      const ExpectedMessage& want = file.messages[i];
      EXPECT_EQ(got.status, want.status) << i;
      EXPECT_EQ(got.data1, want.data1) << i;
      EXPECT_EQ(got.data2, want.data2) << i;
      // Times come out of floating-point divisions, so they get a tolerance: the drop-frame case
      // is 1.001 s, which no double holds exactly.
      EXPECT_NEAR(got.seconds, want.seconds, 1e-12) << i;
    }
  }
}

TEST(MidiFile, RefusesMalformedFilesSayingWhereAndWhy) {
  for (const BrokenMidi& file : brokenMidiFiles()) {
    SCOPED_TRACE(file.what);
    const MidiFileParse parse = parseMidiFile(file.bytes);
    EXPECT_FALSE(parse.messages.has_value());
    // The fixture gives only a part of the message, so the reader may add the place of the problem
    // around it.
    EXPECT_NE(parse.problem.find(file.problem), std::string::npos) << parse.problem;
    EXPECT_EQ(parse.problem.find('\n'), std::string::npos);
  }
}

TEST(MidiFile, LoadNamesTheFileInEveryProblem) {
  TempFolder folder;
  const auto good = folder / "good.mid";
  // Each call builds a new list, so front() refers into a temporary that lives until the end of
  // this statement; a reference kept to it would dangle.
  writeBytes(good, readableMidiFiles().front().bytes);
  const MidiFileParse read = loadMidiFile(good.string());
  ASSERT_TRUE(read.messages.has_value()) << read.problem;
  EXPECT_EQ(read.messages->size(), readableMidiFiles().front().messages.size());

  for (const BrokenMidi& broken : brokenMidiFiles()) {
    // The fixture is found by its description. If that text changes in midi_fixtures.h, cut.mid is
    // never written and its case below fails with the message for a missing file.
    if (std::string(broken.what) == "track chunk cut short") writeBytes(folder / "cut.mid", broken.bytes);
  }
  // Over the limit: refused from its size, before anything is read (the file is sparse).
  const auto huge = folder / "huge.mid";
  {
    const int file = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    // One byte over is the tightest case: a limit that is off by one would let this file through.
    ASSERT_EQ(::ftruncate(file, static_cast<off_t>(kMaxMidiFileBytes + 1)), 0);
    ::close(file);
  }
  std::filesystem::create_directory(folder / "folder.mid");
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"cut.mid", "cut short"},
      {"huge.mid", "too large"},
      {"folder.mid", "is a folder"},
      {"missing.mid", "No such file"},
  };
  // missing.mid is deliberately not created above. Each message has to hold the full path as well
  // as the reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MidiFileParse parse = loadMidiFile((folder / c.name).string());
    EXPECT_FALSE(parse.messages.has_value());
    EXPECT_NE(parse.problem.find((folder / c.name).string()), std::string::npos) << parse.problem;
    EXPECT_NE(parse.problem.find(c.problem), std::string::npos) << parse.problem;
  }
}

TEST(MidiFile, RenderEventsLandOnTheirFrameAndTheLengthIsLimited) {
  TempFolder folder;
  // Tempo change, an unknown chunk and a long meta event together, read at 44.1 kHz; the
  // program change and pressure are not for the engine and are left out.
  const auto song = folder / "song.mid";
  // The name event's length 81 00 is 1 * 128 + 0, matching the 128 repeated bytes; a different
  // count would shift all later events.
  writeBytes(song,
             midiFile(0, 1, kTicks480,
                      {chunk("XFIH", "00"), track("00 FF03 8100" + repeatHex("54", 128) +
                                                  " 00 903C64 00 C005 8360 FF5103 0F4240 8360 D040 00 803C00 "
                                                  "00FF2F00")}));
  const MidiReadResult read = readMidiFile(song.string(), 44100);
  ASSERT_TRUE(read.events.has_value()) << read.error;
  ASSERT_EQ(read.events->size(), 2u);
  EXPECT_EQ((*read.events)[0].frame, 0);
  EXPECT_EQ((*read.events)[0].status, 0x90);
  // 480 ticks at the initial half second per quarter, then 480 at 1,000,000 microseconds, make 1.5
  // s, which is frame 66150. Multiplying before dividing keeps the integer result exact.
  EXPECT_EQ((*read.events)[1].frame, 44100 * 3 / 2);
  EXPECT_EQ((*read.events)[1].status, 0x80);

  // The longest delta time, 2^28 - 1 ticks, is days at any tempo.
  const auto endless = folder / "endless.mid";
  // 268,435,455 ticks at 960 a second are about 279,620 s, a little over three days. The whole
  // file is refused; no shortened event list comes back.
  writeBytes(endless, midiFile(0, 1, kTicks480, {track("00 903C64 FFFFFF7F 803C00 00FF2F00")}));
  const MidiReadResult tooLong = readMidiFile(endless.string(), 48000);
  EXPECT_FALSE(tooLong.events.has_value());
  EXPECT_NE(tooLong.error.find("longer than this tool renders"), std::string::npos) << tooLong.error;
}

}  // namespace
}  // namespace Tindral
