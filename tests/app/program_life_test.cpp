// TindralApp's life as a desktop program, run as a user runs it: a display that goes away
// is a window close (the take and the sound are kept, the instance is freed), SIGHUP and
// SIGTERM end it the same way, HOME may be missing, the single instance does not move with
// the environment, and --help answers without a window.
#include "tests/app/program_runner.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace Tindral {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The spot recordANote clicks, in pixels from the window's top-left corner. It has to follow the
// REC button when the panel's layout changes.
constexpr int kRecX = 828, kRecY = 687;

// The whole file, byte for byte. One that cannot be opened reads as an empty string, the same as
// an empty file.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An X server of the test's own, to be killed under the program.
class PrivateXServer {
 public:
  // The server picks a free display itself and writes its number into a pipe, so no number is
  // fixed here that another server may hold. Any failure on the way leaves display_ empty, which
  // ok() reports.
  PrivateXServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    // pipe() sets no close-on-exec flag, so the write end stays open in the server under this same
    // number.
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,  "-nolisten",
                                     "tcp",  "-screen",    "0", "1280x1024x24"};
    // These pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // With pid_ at -1 the read loop below is skipped and kill() signals nobody.
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, such as "12" and then "3\n", so only the newline ends it.
    // Each wait lasts 10 seconds at most. As the test's own write end is closed by now, a server
    // that dies shows as end of file instead of a full wait.
    while (pid_ > 0 && number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) == 1) {
      char buffer[16];
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // Without its newline the number may be cut short, so it is not used. A server that did start
    // is still ended by the destructor.
    if (number.find('\n') == std::string::npos) return;
    display_ = ":" + number.substr(0, number.find('\n'));
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // kill() disconnects it in either case.
    connection_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) display_.clear();
  }
  // Does nothing more after an explicit kill(), which resets both the connection and the process
  // id.
  ~PrivateXServer() { kill(); }
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

  // Ends the server at once, as a crashed or killed session does.
  void kill() {
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      // Reaps the server, so it is truly gone when kill() returns and leaves no zombie.
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  // The program's mapped top-level window on this server, or 0.
  xcb_window_t programWindow() const {
    xcb_connection_t* c = connection_;
    xcb_window_t found = 0;
    // Needs the live connection: call this only when ok() held and before kill(), which clears
    // connection_.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Only direct children of the root are searched. That is enough here, as no window manager is
    // started on this server to put the window inside a frame.
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
      // The length of 64 counts units of four bytes, so up to 256 bytes come back. WM_CLASS holds
      // two strings, each ended by a zero byte; building the text from its length lets the search
      // reach the second.
      auto* cls = xcb_get_property_reply(
          c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
      auto* attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
      const std::string text = cls ? std::string(static_cast<const char*>(xcb_get_property_value(cls)),
                                                 static_cast<size_t>(xcb_get_property_value_length(cls)))
                                   : std::string();
      // A window created but not yet mapped does not count, so callers can poll until it shows. A
      // window destroyed during the search gives a null reply and is passed over.
      if (text.find("TindralApp") != std::string::npos && attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE)
        found = children[i];
      // xcb hands its replies to the caller to free; a null one is fine here.
      std::free(cls);
      std::free(attrs);
    }
    std::free(tree);
    return found;
  }

 private:
  pid_t pid_ = -1;
  // Stays set after kill(), so ok() tells that the server started, not that it still runs.
  std::string display_;
  xcb_connection_t* connection_ = nullptr;
};

// Gives each test a folder of its own for the program's home, settings, documents and sound
// output, and an instance name made from that folder. A test passes environment() and instance()
// to each Program it starts, then looks for the results under dir.
class ProgramLife : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(programPath())) GTEST_SKIP() << "TindralApp is not built at " << programPath();
    char pattern[] = "/tmp/tindral-life-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    for (const char* sub : {"home", "run", "config", "docs", "tmp"}) fs::create_directories(dir / sub);
    chmod((dir / "run").c_str(), 0700);
    // Sends the documents folder into the test's own, where takes() looks. The temporary stream
    // closes at the end of the statement, so the file is complete before a program starts.
    std::ofstream(dir / "config" / "user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << (dir / "docs").string() << "\"\n";
    std::ofstream conf(dir / "asound.conf");
    // ALSA_CONFIG_PATH replaces ALSA's usual configuration, so the system's file is included first
    // and only its default device is overridden. The null slave needs no sound card, and what is
    // played lands in sound.raw.
    if (fs::exists("/usr/share/alsa/alsa.conf")) conf << "</usr/share/alsa/alsa.conf>\n";
    conf << "pcm.!default { type file slave.pcm \"null\" file \"" << (dir / "sound.raw").string()
         << "\" format \"raw\" }\n";
  }
  void TearDown() override {
    std::error_code ignored;
    // TearDown runs after a skipped or failed SetUp too, when dir may still be empty.
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  // The order matters: the hang-up test overwrites the first two entries by index.
  std::vector<std::string> environment() const {
    return {"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "run").string(),
            "XDG_CONFIG_HOME=" + (dir / "config").string(),
            "ALSA_CONFIG_PATH=" + (dir / "asound.conf").string()};
  }
  std::vector<std::string> instance() const { return {instanceOption(dir.string())}; }
  fs::path appSound() const { return dir / "config" / "Tindral" / "app-sound.txt"; }
  // Counts the saved recordings by the start of their names; a name like "Tindral Init C3.wav"
  // does not match. A folder that does not exist yet counts as zero, since the error code keeps
  // the iterator from throwing.
  size_t takes() const {
    size_t count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir / "docs" / "Tindral Samples", ec))
      if (entry.path().filename().string().starts_with("Tindral Init 20")) ++count;
    return count;
  }
  // REC, then a note held on the computer keyboard, on the display given (empty: the
  // test's own server), leaving the recording running.
  static void recordANote(xcb_window_t window, const std::string& display = "") {
    std::vector<std::string> xdotool = {"xdotool"};
    if (!display.empty()) xdotool = {"env", "DISPLAY=" + display, "xdotool"};
    auto run = [&](std::vector<std::string> args) {
      args.insert(args.begin(), xdotool.begin(), xdotool.end());
      runCommand(args);
    };
    // The key events below go to whichever window has the focus, so it is set first and waited
    // for.
    run({"windowfocus", "--sync", std::to_string(window)});
    run({"mousemove", "--window", std::to_string(window), std::to_string(kRecX), std::to_string(kRecY),
         "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    run({"keydown", "d"});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    run({"keyup", "d"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  fs::path dir;
};

// Kills the server in the middle of a recording, then starts the same instance on a second server
// to show that the first let go of it.
TEST_F(ProgramLife, ADisplayThatGoesAwayClosesTheWindowKeepingTheTakeAndTheSound) {
  if (!haveCommand("Xvfb") || !haveCommand("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  {
    PrivateXServer server;
    ASSERT_TRUE(server.ok()) << "no X server of the test's own";
    std::vector<std::string> env = environment();
    env.push_back("DISPLAY=" + server.display());
    Program program(env, (dir / "first.err").string(), instance());
    ASSERT_GT(program.pid, 0);
    xcb_window_t window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = server.programWindow()) != 0; }, 10000)) << "no window";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recordANote(window, server.display());

    server.kill();
    EXPECT_EQ(program.wait(5000), 0) << "the program ends with its display";
    EXPECT_EQ(takes(), 1u) << "the recording running when the display went was saved";
    EXPECT_TRUE(readAll(appSound()).starts_with("Tindral app sound")) << "the sound was kept";
    EXPECT_NE(readAll(dir / "first.err").find("X display went away"), std::string::npos);
  }
  // The instance went with it: the next start on a new display opens its window.
  PrivateXServer next;
  ASSERT_TRUE(next.ok());
  std::vector<std::string> env = environment();
  env.push_back("DISPLAY=" + next.display());
  Program program(env, (dir / "second.err").string(), instance());
  EXPECT_TRUE(waitUntil([&] { return next.programWindow() != 0; }, 10000)) << "the next start did not run";
  kill(program.pid, SIGTERM);
  EXPECT_EQ(program.wait(5000), 0);
}

// Closing the terminal that started it (SIGHUP) or a session's stop (SIGTERM) is a close
// of the window. Run without HOME and the runtime folder, which the program must not need.
TEST_F(ProgramLife, HangUpAndTerminateEndItAsClosingTheWindowDoes) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  if (!haveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  std::vector<std::string> env = environment();
  // Both are set but empty. XDG_CONFIG_HOME still points into the test's folder, so the sound and
  // the takes are found where the helpers look.
  env[0] = "HOME=";
  env[1] = "XDG_RUNTIME_DIR=";
  env.push_back("TMPDIR=" + (dir / "tmp").string());
  size_t expectedTakes = 0;
  for (int signal : {SIGHUP, SIGTERM}) {
    // Removes the sound kept by the run before, so the check below can only pass on a file this
    // run wrote.
    fs::remove(appSound());
    Program program(env, (dir / "err.txt").string(), instance());
    ASSERT_GT(program.pid, 0);
    xcb_window_t window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000)) << "no window";
    ASSERT_TRUE(waitUntil([&] { return readPixels(window).width == 1000; }, 5000));
    recordANote(window);
    kill(program.pid, signal);
    EXPECT_EQ(program.wait(5000), 0) << strsignal(signal);
    // Both runs save into the same folder, so the count goes from 1 after SIGHUP to 2 after
    // SIGTERM.
    EXPECT_EQ(takes(), ++expectedTakes) << strsignal(signal) << ": the take was saved";
    EXPECT_TRUE(readAll(appSound()).starts_with("Tindral app sound")) << strsignal(signal);
    EXPECT_EQ(readAll(dir / "err.txt"), "");
  }
}

TEST_F(ProgramLife, OneInstanceWhateverTheEnvironmentSays) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  Program first(environment(), (dir / "first.err").string(), instance());
  xcb_window_t window = 0;
  ASSERT_TRUE(waitUntil([&] { return (window = findProgramWindow()) != 0; }, 10000)) << "no window";
  // Another home, runtime folder and temporary folder: still the same user's program.
  fs::create_directories(dir / "other" / "run");
  chmod((dir / "other" / "run").c_str(), 0700);
  const std::vector<std::string> other = {
      "HOME=" + (dir / "other").string(), "XDG_RUNTIME_DIR=" + (dir / "other" / "run").string(),
      "TMPDIR=" + (dir / "other").string(), "XDG_CONFIG_HOME=" + (dir / "other").string(),
      "ALSA_CONFIG_PATH=" + (dir / "asound.conf").string()};
  // Shares only the instance option and the ALSA file with the first, so the option alone must
  // lead it to the running program.
  Program second(other, (dir / "second.err").string(), instance());
  EXPECT_EQ(second.wait(5000), 0) << "the second start ends at once";
  // A wait of 0 ms only asks: -1 means the program has not ended.
  EXPECT_EQ(first.wait(0), -1) << "the first keeps running";
  requestClose(window);
  EXPECT_EQ(first.wait(5000), 0);
}

// Runs the program once per case and checks its exit status and which stream the text went to; the
// other stream must stay empty.
TEST_F(ProgramLife, HelpListsTheOptionsAndAWrongOneIsRefusedWithoutAWindow) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* inOutput;  // in standard output (status 0) or standard error
  };
  // The last case is one byte over the limit: 101 against 100.
  const Case cases[] = {
      {{"--help"}, 0, "--instance NAME"},
      {{"-h"}, 0, "--help"},
      {{"--bogus"}, 2, "unknown option \"--bogus\""},
      {{"song.mid"}, 2, "unexpected argument \"song.mid\""},
      {{"--instance"}, 2, "--instance needs a name"},
      {{"--instance=" + std::string(101, 'x')}, 2, "longer than 100 bytes"},
  };
  std::vector<std::string> env = environment();
  env.push_back("DISPLAY=");  // a window would fail: none is tried
  for (const Case& c : cases) {
    Program program(env, (dir / "err.txt").string(), c.arguments, (dir / "out.txt").string());
    ASSERT_GT(program.pid, 0);
    EXPECT_EQ(program.wait(5000), c.status) << c.arguments[0];
    const std::string out = readAll(dir / "out.txt"), err = readAll(dir / "err.txt");
    if (c.status == 0) {
      EXPECT_NE(out.find(c.inOutput), std::string::npos) << out;
      EXPECT_NE(out.find("--help"), std::string::npos) << out;
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.inOutput), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
      EXPECT_EQ(out, "");
    }
  }
  // The default device writes to this file, so its absence after all the cases shows that no run
  // opened it.
  EXPECT_FALSE(fs::exists(dir / "sound.raw")) << "nothing played";
}

}  // namespace
}  // namespace Tindral
