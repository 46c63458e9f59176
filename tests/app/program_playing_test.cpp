// TindralApp played as a user plays it, under a virtual X server with ALSA's "default"
// pointed at a file: keys typed on the computer keyboard play notes, REC then STOP writes a
// recording into the samples folder of the documents folder, SAVE NOTE writes the last note,
// FOLDER starts the opener with the samples folder, the sound comes back at the next start,
// a recording still running when the window closes is saved, and one cut short by a kill
// is recovered at the next start.
#include "tests/app/program_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace Tindral {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The play panel's buttons and the preset bar's ">" in window coordinates.
constexpr int kRecX = 828, kRecY = 687;
constexpr int kSaveNoteX = 842, kSaveNoteY = 718;
constexpr int kFolderX = 946, kFolderY = 718;
constexpr int kNextPresetX = 840, kNextPresetY = 26;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ProgramPlaying : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
    if (!haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
    char pattern[] = "/tmp/tindral-playing-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    for (const char* sub : {"home", "run", "config", "docs", "bin"}) fs::create_directories(dir / sub);
    chmod((dir / "run").c_str(), 0700);
    std::ofstream(dir / "config" / "user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << (dir / "docs").string() << "\"\n";
    std::ofstream conf(dir / "asound.conf");
    if (fs::exists("/usr/share/alsa/alsa.conf")) conf << "</usr/share/alsa/alsa.conf>\n";
    conf << "pcm.!default { type file slave.pcm \"null\" file \"" << (dir / "sound.raw").string()
         << "\" format \"raw\" }\n";
    // The opener the FOLDER button starts: writes down the folder it was given.
    std::ofstream(dir / "bin" / "xdg-open")
        << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened().string() << ".part'\nmv '" << opened().string()
        << ".part' '" << opened().string() << "'\n";
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }

  std::vector<std::string> environment() const {
    const char* path = std::getenv("PATH");
    return {"HOME=" + (dir / "home").string(),
            "XDG_RUNTIME_DIR=" + (dir / "run").string(),
            "XDG_CONFIG_HOME=" + (dir / "config").string(),
            "XDG_DATA_HOME=" + (dir / "data").string(),
            "ALSA_CONFIG_PATH=" + (dir / "asound.conf").string(),
            "PATH=" + (dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")};
  }
  fs::path samples() const { return dir / "docs" / "Tindral Samples"; }
  fs::path takes() const { return dir / "data" / "Tindral" / "takes"; }
  fs::path opened() const { return dir / "opened.txt"; }
  fs::path appSound() const { return dir / "config" / "Tindral" / "app-sound.txt"; }
  std::vector<std::string> sampleNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(samples(), ec))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool hasSample(const std::string& prefix) const {
    for (const std::string& name : sampleNames())
      if (name.starts_with(prefix)) return true;
    return false;
  }

  // Started, its window found, painted and holding the keyboard.
  xcb_window_t start(Program& program) {
    if (program.pid <= 0) return 0;
    xcb_window_t window = 0;
    if (!waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000)) return 0;
    if (!waitUntil([&] { return readPixels(window).width == 1000; }, 5000)) return 0;
    runCommand({"xdotool", "windowfocus", "--sync", std::to_string(window)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return window;
  }
  void click(xcb_window_t window, int x, int y) {
    runCommand({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                std::to_string(y), "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  void holdKey(const char* key, int ms) {
    runCommand({"xdotool", "keydown", key});
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    runCommand({"xdotool", "keyup", key});
  }

  fs::path dir;
};

TEST_F(ProgramPlaying, KeysRecAndStopSaveNoteFolderAndTheSoundAtTheNextStart) {
  {
    Program program(environment(), (dir / "first.err").string(), {instanceOption(dir.string())});
    const xcb_window_t window = start(program);
    ASSERT_NE(window, 0u) << "no window";

    click(window, kNextPresetX, kNextPresetY);  // the next factory sound
    click(window, kRecX, kRecY);                // REC
    holdKey("d", 600);                          // E3 on the computer keyboard
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(window, kRecX, kRecY);  // STOP
    ASSERT_TRUE(waitUntil([&] { return hasSample("Tindral Zel Sub Bass 20"); }, 5000))
        << "no recording; samples: " << sampleNames().size();
    const std::string recording = sampleNames().front();
    EXPECT_GT(fs::file_size(samples() / recording), 44u + 48000 / 4 * 6) << "the played note is in it";

    click(window, kSaveNoteX, kSaveNoteY);  // renders the last note played: E3
    EXPECT_TRUE(waitUntil([&] { return hasSample("Tindral Zel Sub Bass E3.wav"); }, 10000));

    click(window, kFolderX, kFolderY);
    // The note's file has its name before the save has synced its folder, so on a busy disk
    // the window thread may take a while to come to the click.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(opened()); }, 15000)) << "the opener was not started";
    EXPECT_EQ(readAll(opened()), samples().string());

    requestClose(window);
    EXPECT_EQ(program.wait(10000), 0);
    EXPECT_EQ(readAll(dir / "first.err"), "");
  }
  const std::string saved = readAll(appSound());
  ASSERT_TRUE(saved.starts_with("Tindral app sound 2\nname=Zel Sub Bass\n")) << saved;

  // The next start comes back with that sound; closing while recording keeps the take.
  {
    Program program(environment(), (dir / "second.err").string(), {instanceOption(dir.string())});
    const xcb_window_t window = start(program);
    ASSERT_NE(window, 0u) << "no window";
    const size_t before = sampleNames().size();
    click(window, kRecX, kRecY);
    holdKey("a", 400);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    requestClose(window);
    EXPECT_EQ(program.wait(10000), 0);
    EXPECT_EQ(sampleNames().size(), before + 1) << "the recording running at close was saved";
  }
  EXPECT_EQ(readAll(appSound()), saved) << "the sound read at the start is the one written at the end";
}

}  // namespace
}  // namespace Tindral

namespace Tindral {
namespace {

using namespace test;

uint32_t u32At(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// Killed mid-take (SIGKILL: no shutdown runs), the take is on disk; the next start saves
// it with a valid header as "... (recovered).wav" (it used to be lost with the program).
TEST_F(ProgramPlaying, ATakeCutShortByAKillIsRecoveredAtTheNextStart) {
  auto takeBytes = [&] {
    uintmax_t size = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(takes(), ec)) size += entry.file_size(ec);
    return size;
  };
  {
    Program program(environment(), (dir / "killed.err").string(), {instanceOption(dir.string())});
    const xcb_window_t window = start(program);
    ASSERT_NE(window, 0u) << "no window";
    click(window, kRecX, kRecY);  // REC
    const uintmax_t beforeKey = takeBytes();
    runCommand({"xdotool", "keydown", "d"});
    // Held until the take's file holds half a second more than when the key went down.
    const bool written = waitUntil([&] { return takeBytes() > beforeKey + 48000 / 2 * 6; }, 10000);
    ::kill(program.pid, SIGKILL);
    runCommand({"xdotool", "keyup", "d"});
    EXPECT_EQ(program.wait(5000), 128 + SIGKILL);
    ASSERT_TRUE(written) << "the take's file did not grow";
  }
  EXPECT_TRUE(sampleNames().empty());
  {
    Program program(environment(), (dir / "after.err").string(), {instanceOption(dir.string())});
    const xcb_window_t window = start(program);
    ASSERT_NE(window, 0u) << "no window";
    const std::vector<std::string> names = sampleNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("Tindral Init 20") && names[0].ends_with(" (recovered).wav"))
        << names[0];
    const std::string bytes = readAll(samples() / names[0]);
    ASSERT_GT(bytes.size(), 44u + 48000 / 4 * 6) << "the note played before the kill is in it";
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u32At(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(bytes, 24), 48000u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32At(bytes, 40), bytes.size() - 44);
    EXPECT_EQ((bytes.size() - 44) % 6, 0u);
    EXPECT_EQ(takeBytes(), 0u) << "the take's file is gone once saved";
    requestClose(window);
    EXPECT_EQ(program.wait(10000), 0);
  }
}

}  // namespace
}  // namespace Tindral
