// tindral-render driven in process: the rendered sound, presets, MIDI files, the WAV file
// it writes and its exit statuses.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/flush_denormals.h"
#include "midi_fixtures.h"
#include "offline/wav_reader.h"
#include "temp_folder.h"
#include "tools/render/note_render.h"
#include "tools/render/render_options.h"
#include "tools/render/render_tool.h"

namespace Tindral {
namespace {

using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

// Runs the renderer at two levels and measures what comes out. runTool goes through the whole
// command, so its tests see the exit status, both text streams and the files left on disk; render
// stops after renderSound and hands back the samples. Those samples are interleaved left and
// right, so frame i sits at 2i and 2i + 1, and the measuring helpers index them that way.
// frequencyOf and powerAt take this rate for granted, so sound rendered at another --rate must not
// be passed to them. Exit status 2 stands for arguments or tuning text that make no sense, 1 for
// files that cannot be read or written.
constexpr int32_t kRate = 48000;

// The status starts at -1, which none of the tests expects, so a result that was never filled in
// cannot pass for a real exit status.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Calls the tool as a function with string streams in place of the console, so a test can compare
// the exact text of each stream.
ToolRun runTool(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  ToolRun run;
  run.status = runRenderTool(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// One line on stderr, in the tool's name, mentioning `what`.
void expectOneErrorLine(const ToolRun& run, const std::string& what) {
  // rfind with position 0 can match at the very start and nowhere else, which makes this a prefix
  // test.
  EXPECT_EQ(run.err.rfind("tindral-render: ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find(what), std::string::npos) << run.err;
  // A failed run must leave standard output empty, so that a script reading it never takes an
  // error for a result.
  EXPECT_TRUE(run.out.empty()) << run.out;
}

// Parses the arguments and renders in memory, skipping the tool's own reporting and file handling.
// The output name is there because the parser demands one. Returns interleaved stereo samples, or
// an empty vector when the arguments do not parse.
std::vector<float> render(std::vector<std::string> args) {
  args.push_back("-o");
  args.push_back("unused.wav");
  ParseResult parsed = parseArguments(args);
  EXPECT_TRUE(parsed.options.has_value()) << parsed.error;
  // EXPECT records the failure but lets the function go on, and ASSERT cannot be used in a
  // function that returns a value, so this line keeps the empty optional from being read.
  if (!parsed.options) return {};
  RenderResult result = renderSound(*parsed.options);
  EXPECT_FALSE(result.failure.has_value()) << (result.failure ? result.failure->message : "");
  return result.frames;
}

// Largest absolute sample over both channels; 0 for an empty vector.
float peakOf(const std::vector<float>& frames) {
  float peak = 0.0f;
  for (float sample : frames) peak = std::max(peak, std::fabs(sample));
  return peak;
}

// Frequency of the left channel between two frames, from its rising zero crossings
// (interpolated between samples).
double frequencyOf(const std::vector<float>& frames, size_t from, size_t to) {
  // Negative means no crossing seen yet; real positions are never below 0.
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  // Starts one frame in because each step looks back at the frame before, and also stops at the
  // end of the sound if that comes before `to`.
  for (size_t i = from + 1; i < to && i < frames.size() / 2; ++i) {
    const float a = frames[(i - 1) * 2];
    const float b = frames[i * 2];
    // Below zero on one side, zero or above on the other: a sample of exactly 0 is counted once,
    // not twice.
    if (a < 0.0f && b >= 0.0f) {
      // The straight line from a to b meets zero at a / (a - b) of a sample: a = -0.25 and b =
      // 0.75 give 0.25, a quarter of the way on.
      const double at = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  // One crossing marks no period, and dividing by last - first would divide by zero.
  if (crossings < 2) return 0.0;
  // n crossings enclose n - 1 periods: 441 crossings spread over 48000 frames make 440 Hz.
  return (crossings - 1) * kRate / (last - first);
}

// Power of the left channel at one frequency over a window (Goertzel).
double powerAt(const std::vector<float>& frames, size_t from, size_t count, double hz) {
  // The phase step per frame, in radians.
  const double w = 2.0 * std::numbers::pi * hz / kRate;
  double s1 = 0.0;
  double s2 = 0.0;
  for (size_t i = 0; i < count; ++i) {
    // There is no bounds check here: the caller must make sure that from + count frames exist.
    const double s = frames[(from + i) * 2] + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // The result is not divided by the window length, so powers can be compared with each other only
  // over windows of the same size.
  return s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
}

// Looks at both channels. When nothing reaches the threshold it returns the frame count, one past
// the last frame.
size_t firstSoundFrame(const std::vector<float>& frames, float threshold) {
  for (size_t i = 0; i < frames.size() / 2; ++i) {
    if (std::fabs(frames[i * 2]) >= threshold || std::fabs(frames[i * 2 + 1]) >= threshold) return i;
  }
  return frames.size() / 2;
}

// One channel message with two data bytes, at a time counted from the start of the song and not
// from the message before.
struct MidiMessage {
  double seconds;
  int status;
  int data1;
  int data2;
};

// A type 0 file of 480 ticks per quarter note at the initial 120 beats a minute, so a
// second is 960 ticks; every message is written with its status byte.
void writeMidiFile(const std::filesystem::path& path, const std::vector<MidiMessage>& messages) {
  std::string events;
  int64_t tick = 0;
  for (const MidiMessage& m : messages) {
    // 0.5 s becomes tick 480 and 1.5 s tick 1440.
    const auto at = static_cast<int64_t>(std::lround(m.seconds * 960.0));
    // The file stores the distance from the previous message. It is unsigned, so the messages must
    // come in time order; a step back would wrap to a huge delay.
    auto delta = static_cast<uint32_t>(at - tick);
    tick = at;
    // MIDI writes a delay in groups of seven bits, highest first, with the top bit set on all but
    // the last. The last group is made first and the others are put in front: 480 is 3 * 128 + 96,
    // which gives the bytes 83 60.
    std::string quantity(1, static_cast<char>(delta & 0x7F));
    while ((delta >>= 7) != 0) quantity.insert(quantity.begin(), static_cast<char>(0x80 | (delta & 0x7F)));
    events += quantity;
    events += {static_cast<char>(m.status), static_cast<char>(m.data1), static_cast<char>(m.data2)};
  }
  // The end-of-track event with a delay of 0. The length is passed because the text holds zero
  // bytes, at which a plain C string would end.
  events += std::string("\x00\xFF\x2F\x00", 4);
  // Header of six bytes: type 0, one track, and 01 E0, which is 480 ticks per quarter note. The
  // track's name follows, and its length comes next.
  std::string bytes("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0MTrk", 18);
  // Four bytes, highest first, as MIDI files store all their lengths; the cast keeps the low eight
  // bits of each shift.
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(events.size() >> shift);
  writeTextFile(path, bytes + events);
}

TEST(RenderTool, DefaultRenderWritesOneAudibleNote) {
  TempFolder folder;
  const std::string path = (folder / "note.wav").string();
  const ToolRun run = runTool({"-o", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty());
  // The report line opens with the path exactly as it was given.
  EXPECT_EQ(run.out.rfind(path + ": ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(" frames, "), std::string::npos);
  EXPECT_NE(run.out.find(" peak "), std::string::npos);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);

  const std::optional<WavContents> wav = readWav(path);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->sampleRate, kRate);
  EXPECT_GT(peakOf(wav->frames), 0.1f);
  // Held 2 s, then the release and 50 ms of kept silence; the attack starts at once.
  const size_t frames = wav->frames.size() / 2;
  // Between 96000 and 144000 frames. The default tail of 8 s could reach 480000, so the upper
  // bound shows that the silence at the end is cut.
  EXPECT_GT(frames, size_t{2 * kRate});
  EXPECT_LT(frames, size_t{3 * kRate});
  // Sound must pass the threshold within 480 frames, which is 10 ms.
  EXPECT_LT(firstSoundFrame(wav->frames, 0.0005f), size_t{kRate / 100});
}

// The render runs with denormals flushed, as on a host's audio thread, and hands the
// caller's floating-point mode back unchanged.
TEST(RenderTool, RenderLeavesTheCallersFloatingPointModeAsItWas) {
  const unsigned int before = _mm_getcsr();
  // Clears the flush bits first. If they were already set, the check below could not tell a render
  // that restores the mode from one that leaves its own behind.
  _mm_setcsr(before & ~kFlushDenormalsMask);
  EXPECT_FALSE(render({"--hold", "0.1", "--tail", "0.2"}).empty());
  EXPECT_EQ(_mm_getcsr() & kFlushDenormalsMask, 0u);
  // The mode belongs to the thread and would carry over into later tests. The checks above are
  // EXPECT, so this line is reached even when they fail.
  _mm_setcsr(before);
}

TEST(RenderTool, Note69WithTheDefaultSoundIsA440HzSineOnBothSides) {
  const std::vector<float> frames = render({"--note", "69", "--hold", "2", "--tail", "0.5"});
  // Two seconds of stereo are 192000 samples, so the window measured below, frames 48000 to 91200,
  // lies wholly inside the held note.
  ASSERT_GT(frames.size(), size_t{2 * kRate * 2});
  for (size_t i = 0; i < frames.size(); i += 2) {
    ASSERT_EQ(frames[i], frames[i + 1]) << "frame " << i / 2;
  }
  // Past the decay: 0.9 s hold 396 whole periods.
  const size_t from = kRate;
  // The two harmonics checked below also fit a whole number of periods, 792 and 1188, so the
  // strong fundamental hardly leaks into their readings.
  const size_t count = kRate * 9 / 10;
  EXPECT_NEAR(frequencyOf(frames, from, from + count), 440.0, 0.05);
  const double fundamental = powerAt(frames, from, count, 440.0);
  // A power ratio of one millionth is 60 dB below the fundamental.
  EXPECT_LT(powerAt(frames, from, count, 880.0), fundamental * 1e-6);
  EXPECT_LT(powerAt(frames, from, count, 1320.0), fundamental * 1e-6);
}

TEST(RenderTool, ChordsAndSettingsChangeTheSound) {
  const std::vector<float> plain = render({"--hold", "0.5", "--tail", "0.5"});
  const std::vector<float> wide =
      render({"--hold", "0.5", "--tail", "0.5", "--set", "Osc A Unison=7", "--set", "Osc A Detune=0.4"});
  // Whole renders are compared sample by sample, with the same note and times, so the two settings
  // are what makes the difference.
  EXPECT_NE(plain, wide);
  // Unison copies spread over the stereo field: the two sides now differ.
  bool sidesDiffer = false;
  for (size_t i = 0; i < wide.size() && !sidesDiffer; i += 2) sidesDiffer = wide[i] != wide[i + 1];
  EXPECT_TRUE(sidesDiffer);
  // Note 60 is also the default note of the plain render, so the chord is that sound with note 64
  // added.
  const std::vector<float> chord = render({"--hold", "0.5", "--tail", "0.5", "--note", "60", "--note", "64"});
  EXPECT_GT(peakOf(chord), peakOf(plain));
}

TEST(RenderTool, FactoryPresetByName) {
  const std::vector<float> init = render({"--preset", "Init", "--hold", "0.5", "--tail", "0.5"});
  // Exact equality needs two things: that Init holds the default settings, and that the same
  // arguments give the same samples on every run.
  EXPECT_EQ(init, render({"--hold", "0.5", "--tail", "0.5"}));
  const std::vector<float> bass = render({"--preset", "Zel Sub Bass", "--hold", "0.5", "--tail", "0.5"});
  EXPECT_GT(peakOf(bass), 0.1f);
  EXPECT_NE(bass, init);

  TempFolder folder;
  // One letter short of a real name: it must be refused, not completed to the nearest match, and
  // counts as a bad argument, hence status 2.
  const ToolRun run = runTool({"--preset", "Zel Sub Bas", "-o", (folder / "x.wav").string()});
  EXPECT_EQ(run.status, 2);
  expectOneErrorLine(run, "Zel Sub Bas");
  EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
}

TEST(RenderTool, PresetFileIsReadOverTheDefaultsAndSetComesAfterIt) {
  TempFolder folder;
  const auto preset = folder / "up.tdp";
  // Version 1: Osc A Semitone at normalized 1 (+12); the pitch bend line must not apply.
  writeTextFile(preset, "Tindral preset 1\r\nname=Up\r\n5=1\r\n53=1\r\n");
  const std::vector<float> up =
      render({"--preset", preset.string(), "--note", "69", "--hold", "1.5", "--tail", "0"});
  // Twelve semitones above 440 Hz. Had the bend line been applied as well, two more semitones
  // would give about 988 Hz. The window, frames 48000 to 67200, ends before the key is released at
  // 72000.
  EXPECT_NEAR(frequencyOf(up, kRate, kRate * 14 / 10), 880.0, 0.1);
  // The same file with one setting on top: --set must win over the preset's +12 and bring the note
  // back to 440 Hz.
  const std::vector<float> back = render({"--preset", preset.string(), "--set", "Osc A Semitone=0", "--note",
                                          "69", "--hold", "1.5", "--tail", "0"});
  EXPECT_NEAR(frequencyOf(back, kRate, kRate * 14 / 10), 440.0, 0.05);

  // The folder exists but cannot be read as a preset, so this is a file problem with status 1,
  // unlike the unknown name above with status 2.
  const ToolRun unreadable = runTool({"--preset", folder.path().string(), "-o", (folder / "x.wav").string()});
  EXPECT_EQ(unreadable.status, 1);
  expectOneErrorLine(unreadable, folder.path().string());
}

// A preset path that is no small file is refused with the reason, before anything is read.
TEST(RenderTool, PresetThatIsNoSmallFileIsRefusedWithTheReason) {
  TempFolder folder;
  const auto huge = folder / "huge.tdp";
  writeTextFile(huge, "Tindral preset 2\n");
  std::filesystem::resize_file(huge, uintmax_t{1536} << 20);  // sparse: takes no room
  // /dev/zero never comes to an end, so reading it to the end would never return. The link makes
  // sure that the type of its target is what gets looked at.
  std::filesystem::create_symlink("/dev/zero", folder / "zero.tdp");
  const std::pair<std::string, std::string> cases[] = {
      {folder.path().string(), "a folder, not a file"},
      {huge.string(), "larger than 1 MiB"},
      {(folder / "zero.tdp").string(), "a device, not a file"},
  };
  for (const auto& [preset, reason] : cases) {
    const ToolRun run = runTool({"--preset", preset, "-o", (folder / "x.wav").string()});
    EXPECT_EQ(run.status, 1) << preset;
    // The whole message is put together here, so both the path and the reason must appear word for
    // word.
    expectOneErrorLine(run, "cannot read preset file " + preset + ": " + reason);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
  }
}

TEST(RenderTool, MidiNotesStartOnTheirSampleAndBendFollowsTheControllerMapping) {
  TempFolder folder;
  const auto song = folder / "song.mid";
  writeMidiFile(song, {{0.5, 0x91, 69, 100}, {1.5, 0x81, 69, 0}});
  // Half a second is frame 24000, where the note must start whatever the block size.
  const std::vector<float> frames = render({"--midi", song.string(), "--block", "100", "--tail", "1"});
  // The tiny threshold catches the first trace of the attack, which may come up to 16 frames after
  // the event; the larger one below allows 48 frames, 1 ms.
  const size_t onset = firstSoundFrame(frames, 1e-7f);
  EXPECT_GE(onset, size_t{24000});
  EXPECT_LE(onset, size_t{24000 + 16});
  EXPECT_LT(firstSoundFrame(frames, 0.0005f), size_t{24000 + kRate / 1000});
  EXPECT_NEAR(frequencyOf(frames, kRate, kRate * 14 / 10), 440.0, 0.05);
  // Released at 1.5 s: the sound ends inside the 1 s tail and the silence after it is cut.
  EXPECT_LT(frames.size() / 2, size_t{kRate * 5 / 2});

  // Lowest bend value (0, 0) is -1: two semitones down at the default range. A note-on
  // with velocity 0 ends the note like a note-off.
  const auto bent = folder / "bent.mid";
  // The bend comes before the note-on, so the note is already bent when it starts.
  writeMidiFile(bent, {{0.0, 0xE0, 0, 0}, {0.1, 0x90, 69, 127}, {1.5, 0x90, 69, 0}});
  const std::vector<float> low = render({"--midi", bent.string(), "--tail", "1.5"});
  // 440 Hz lowered by two semitones is about 392 Hz.
  EXPECT_NEAR(frequencyOf(low, kRate, kRate * 14 / 10), 440.0 * std::pow(2.0, -2.0 / 12.0), 0.05);
  EXPECT_LT(low.size() / 2, size_t{kRate * 3});
}

TEST(RenderTool, MidiFileWithAnUnknownChunkBeforeItsTrackPlays) {
  TempFolder folder;
  const auto song = folder / "song.mid";
  // The track is written as hex: note 60 on at once, off after 83 60, which is 480 ticks, then the
  // end-of-track event. The made-up chunk in front has a proper length, so a reader can step over
  // it.
  const testing::Bytes bytes =
      testing::midiFile(0, 1, testing::kTicks480,
                        {testing::chunk("XFIH", "0102"), testing::track("00 903C64 8360 803C00 00FF2F00")});
  writeTextFile(song, std::string(bytes.begin(), bytes.end()));
  const std::vector<float> frames = render({"--midi", song.string(), "--tail", "0.5"});
  EXPECT_GT(peakOf(frames), 0.05f);
}

TEST(RenderTool, UnreadableMidiFilesExitWithOneLine) {
  TempFolder folder;
  const auto good = folder / "good.mid";
  writeMidiFile(good, {{0.0, 0x90, 60, 100}, {0.5, 0x80, 60, 0}, {1.0, 0x90, 64, 100}, {1.5, 0x80, 64, 0}});
  const std::string bytes = readTextFile(good);
  // Cut in half, the file ends before the length given in its header is reached.
  writeTextFile(folder / "truncated.mid", bytes.substr(0, bytes.size() / 2));
  // Starts with a correct name and header length, so the fault shows up in the fields that follow.
  // The count of 36 keeps the zero bytes in the string.
  writeTextFile(folder / "garbage.mid", std::string("MThd\x00\x00\x00\x06garbage, no MIDI file at all", 36));
  writeTextFile(folder / "text.mid", "hello\n");
  // A track without its end-of-track event.
  std::string endless = bytes;
  // Removes the four bytes that writeMidiFile puts last: the zero delay and the end-of-track
  // event.
  endless.erase(endless.size() - 4);
  // Byte 21 is the lowest byte of the track length: 14 bytes of header, 4 of track name, then the
  // length at 18 to 21. Lowering it from 23 to 19 keeps the length true, so the missing event is
  // the one thing wrong.
  endless[21] = static_cast<char>(endless[21] - 4);
  writeTextFile(folder / "endless.mid", endless);
  // missing.mid is never created and stands for a path that does not exist.
  for (const char* name : {"truncated.mid", "garbage.mid", "text.mid", "endless.mid", "missing.mid"}) {
    SCOPED_TRACE(name);
    const ToolRun run = runTool({"--midi", (folder / name).string(), "-o", (folder / "x.wav").string()});
    EXPECT_EQ(run.status, 1);
    expectOneErrorLine(run, name);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
  }
}

TEST(RenderTool, AppendAddsAfterTheExistingSound) {
  TempFolder folder;
  const std::string path = (folder / "demo.wav").string();
  ASSERT_EQ(runTool({"--hold", "0.3", "--tail", "0.2", "-o", path}).status, 0);
  const std::optional<WavContents> first = readWav(path);
  ASSERT_TRUE(first.has_value());
  ASSERT_EQ(runTool({"--append", "--note", "67", "--hold", "0.3", "--tail", "0.2", "-o", path}).status, 0);
  const std::optional<WavContents> both = readWav(path);
  ASSERT_TRUE(both.has_value());
  const std::vector<float> second = render({"--note", "67", "--hold", "0.3", "--tail", "0.2"});
  // The file must hold the two sounds end to end, with no gap or overlap; the second is rendered
  // again in memory to learn its length.
  ASSERT_EQ(both->frames.size(), first->frames.size() + second.size());
  EXPECT_TRUE(std::equal(first->frames.begin(), first->frames.end(), both->frames.begin()));

  // Another rate, or a file that is no WAV of this tool: refused, the file left alone.
  const std::string before = readTextFile(path);
  // The existing file is at 48 kHz, and a file has a single rate, so sound at 44.1 kHz cannot be
  // added to it.
  const ToolRun rate = runTool({"--append", "--rate", "44100", "-o", path});
  EXPECT_EQ(rate.status, 1);
  expectOneErrorLine(rate, path);
  EXPECT_EQ(readTextFile(path), before);
  writeTextFile(folder / "notes.txt", "keep me");
  const ToolRun text = runTool({"--append", "-o", (folder / "notes.txt").string()});
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(readTextFile(folder / "notes.txt"), "keep me");
}

TEST(RenderTool, TuningFilesSetThePitchesAndBadOnesExitWithOneLine) {
  TempFolder folder;
  std::string nineteen = "19 equal steps\n 19\n";
  // Each step is 1200 / 19 cents, about 63.16; the closing 2/1 added below is the nineteenth step,
  // the octave.
  for (int i = 1; i < 19; ++i) nineteen += std::to_string(1200.0 * i / 19.0) + "\n";
  writeTextFile(folder / "19edo.scl", nineteen + "2/1\n");
  const std::string scale = (folder / "19edo.scl").string();

  // Note 64 lies four of nineteen steps above middle C, which lies nine below 440 Hz.
  const std::string path = (folder / "tuned.wav").string();
  ToolRun run = runTool({"--tuning", scale, "--note", "64", "--hold", "2", "--tail", "0.5", "-o", path});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<WavContents> wav = readWav(path);
  ASSERT_TRUE(wav.has_value());
  // Four steps up and nine down leave five below 440 Hz, about 366.6 Hz. In the usual twelve steps
  // note 64 would be near 329.6 Hz, so a scale that was ignored shows up at once.
  const double expected = 440.0 * std::exp2(-5.0 / 19.0);
  EXPECT_NEAR(frequencyOf(wav->frames, kRate, kRate * 19 / 10), expected, 0.05);

  // A mapping that leaves the key unmapped: a warning, and nothing sounds.
  writeTextFile(folder / "gap.kbm", "2\n0\n127\n60\n60\n261.6\n1\n0\nx\n");
  // The mapping repeats every two keys from key 60: the first plays degree 0 and the second,
  // marked x, plays nothing, so key 61 falls in the gap.
  run = runTool({"--tuning", scale, "--kbm", (folder / "gap.kbm").string(), "--note", "61", "--hold", "0.2",
                 "--tail", "0.2", "-o", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: note 61 is not mapped"), std::string::npos) << run.err;
  // The file is still written, with every sample at exactly zero.
  EXPECT_EQ(peakOf(readWav(path)->frames), 0.0f);

  writeTextFile(folder / "bad.scl", "bad\n2\n100.0\nloud\n");
  writeTextFile(folder / "bad.kbm", "0\n0\n300\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* what;
  };
  // A file that cannot be read gives status 1; one that is read but holds a bad line gives 2, with
  // the file name and the line counted from 1.
  const Case cases[] = {
      {{"--tuning", (folder / "missing.scl").string()}, 1, "cannot read --tuning file"},
      {{"--tuning", folder.path().string()}, 1, "a folder, not a file"},
      {{"--tuning", (folder / "bad.scl").string()}, 2, "bad.scl: line 4: \"loud\" is not a pitch"},
      {{"--tuning", scale, "--kbm", (folder / "bad.kbm").string()},
       2,
       "bad.kbm: line 3: \"300\" is not a last note"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", (folder / "never.wav").string()});
    run = runTool(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    expectOneErrorLine(run, c.what);
    EXPECT_FALSE(std::filesystem::exists(folder / "never.wav"));
  }
}

TEST(RenderTool, ExitStatusesForBadArgumentsAndUnwritableOutput) {
  TempFolder folder;
  const ToolRun bad = runTool({"--note", "200", "-o", (folder / "x.wav").string()});
  EXPECT_EQ(bad.status, 2);
  expectOneErrorLine(bad, "--note 200");
  // The note is valid here, so the missing output is what must be reported.
  const ToolRun noOutput = runTool({"--note", "60"});
  EXPECT_EQ(noOutput.status, 2);
  expectOneErrorLine(noOutput, "-o");

  const std::string unwritable = (folder / "no-folder" / "x.wav").string();
  const ToolRun run = runTool({"--hold", "0.1", "--tail", "0", "-o", unwritable});
  EXPECT_EQ(run.status, 1);
  expectOneErrorLine(run, unwritable);
}

TEST(RenderTool, ListsParametersAndPresets) {
  const ToolRun params = runTool({"--list-params"});
  ASSERT_EQ(params.status, 0);
  // An exact count, so a parameter added to or taken from the listing has to be matched here.
  EXPECT_EQ(std::count(params.out.begin(), params.out.end(), '\n'), 69);
  EXPECT_NE(params.out.find(" 7  Osc A Unison"), std::string::npos);
  EXPECT_NE(params.out.find("-48..6  default -6 (-6.0 dB)"), std::string::npos) << params.out;
  EXPECT_NE(params.out.find("[Low Pass 12|Low Pass 24|Band Pass|High Pass]"), std::string::npos);

  const ToolRun presets = runTool({"--list-presets"});
  ASSERT_EQ(presets.status, 0);
  EXPECT_EQ(std::count(presets.out.begin(), presets.out.end(), '\n'), 27);
  // The number is padded to two places and the group to a fixed width, so these checks also hold
  // the columns in line.
  EXPECT_NE(presets.out.find("12  Lead   Supersaw Lead\n"), std::string::npos) << presets.out;
  EXPECT_NE(presets.out.find(" 0  Init   Init\n"), std::string::npos);

  const ToolRun help = runTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--append"), std::string::npos);
}

}  // namespace
}  // namespace Tindral
