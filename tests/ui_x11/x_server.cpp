// Test support: Xvfb started on demand, commands with time-outs, window pixels and properties.
#include "x_server.h"

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

// Runs one virtual X server for the whole test process and gives tests a client connection to it,
// plus helpers that run programs and read back windows, pixels and properties. ensure() does the
// start-up once and keeps the outcome in the single State record, which connection(), screen() and
// stop() share. The window, pixel and property helpers take their connection from that record, so
// ensure() must have returned true before they are used. Replies from xcb are heap blocks that the
// helpers copy from and then free.
extern char** environ;

namespace Tindral::ui::test {

namespace {

struct State {
  // Set on the first ensure() and not cleared by stop(), so a failed or stopped server is not
  // started again in this process.
  bool tried = false;
  bool ok = false;
  std::string why;
  pid_t pid = -1;
  xcb_connection_t* connection = nullptr;
  // Points into the connection's setup data, so it is valid only while connection is open; stop()
  // clears both together.
  xcb_screen_t* screen = nullptr;
};

State& state() {
  static State s;
  return s;
}

// The pointers in args refer to the strings in argv, which must therefore live until posix_spawnp
// returns. The child gets the current environ, so programs started after ensure() see its DISPLAY.
// Returns -1 when the spawn fails; otherwise the caller has to reap the pid through waitFor().
pid_t spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for a child at most timeoutMs; returns its status or -1 (still running).
int waitFor(pid_t pid, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // 128 stands for a child that a signal ended, or one that waitpid cannot report on. It keeps
    // -1 free to mean only "still running".
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (r < 0) return 128;
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

class XServerEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { XServer::stop(); }
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object and calls TearDown after the last test.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new XServerEnvironment);

}  // namespace

bool haveCommand(const char* name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // "<=" lets the last entry through, and start passes the size afterwards. For "/usr/bin:/bin"
  // (13 characters) end is 8, then 13, and start goes 0, 9, 14, which ends the loop.
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string file = p.substr(start, end - start) + "/" + name;
    if (::access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool XServer::ensure() {
  State& s = state();
  if (s.tried) return s.ok;
  s.tried = true;
  if (!haveCommand("Xvfb")) {
    s.why = "Xvfb is not installed: the X11 tests need a virtual X server";
    return false;
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    s.why = "no pipe for Xvfb's display number";
    return false;
  }
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // -displayfd: the server picks a free display and writes its number to the pipe.
  // -terminate: it ends with its last client, so it cannot outlive a crashed test.
  pid_t pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-terminate",
                     "-screen", "0", "1280x1024x24"});
  ::close(fds[1]);
  // The parent's copy of the write end is closed by now, so if Xvfb exits early, read() returns 0
  // and the loop below ends without using up the 10 seconds.
  if (pid < 0) {
    ::close(fds[0]);
    s.why = "Xvfb could not be started";
    return false;
  }
  s.pid = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    // A time-out or an interrupted poll only leads back to the deadline check; 100 ms bounds how
    // late that check can be.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[16];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    // The number may arrive in pieces, so it counts as complete only once the newline is there:
    // "99\n" becomes display ":99".
    number.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (number.empty() || number.find('\n') == std::string::npos) {
    stop();
    s.why = "Xvfb did not report a display within 10 s";
    return false;
  }
  number.erase(number.find('\n'));
  std::string display = ":" + number;
  ::setenv("DISPLAY", display.c_str(), 1);
  // This connection stays open until stop(). With -terminate it also keeps the server alive while
  // other clients come and go.
  s.connection = xcb_connect(display.c_str(), nullptr);
  // xcb_connect reports failure through an error state on the returned object, which still has to
  // be released; stop() does that.
  if (!s.connection || xcb_connection_has_error(s.connection)) {
    stop();
    s.why = "cannot connect to Xvfb on " + display;
    return false;
  }
  s.screen = xcb_setup_roots_iterator(xcb_get_setup(s.connection)).data;
  s.ok = true;
  return true;
}

const std::string& XServer::whyUnavailable() {
  return state().why;
}

// Can be called repeatedly and after a partial start, because each resource is tested and then
// reset. The reason in why is kept.
void XServer::stop() {
  State& s = state();
  if (s.connection) xcb_disconnect(s.connection);
  s.connection = nullptr;
  s.screen = nullptr;
  // The guard matters: kill() with pid -1 would signal every process the user may signal.
  if (s.pid > 0) {
    ::kill(s.pid, SIGTERM);
    if (waitFor(s.pid, 3000) == -1) {
      ::kill(s.pid, SIGKILL);
      // Reaps the killed server so that no zombie remains.
      waitFor(s.pid, 3000);
    }
  }
  s.pid = -1;
  s.ok = false;
}

xcb_connection_t* XServer::connection() {
  return state().connection;
}
xcb_screen_t* XServer::screen() {
  return state().screen;
}

int runCommand(const std::vector<std::string>& argv, int timeoutMs) {
  pid_t pid = spawn(argv);
  if (pid < 0) return -1;
  int status = waitFor(pid, timeoutMs);
  if (status == -1) {
    ::kill(pid, SIGKILL);
    // Collects the killed child; status stays -1, which tells the caller about the time-out.
    waitFor(pid, 2000);
  }
  return status;
}

ForeignWindow::ForeignWindow(int width, int height, uint32_t background) {
  xcb_connection_t* c = XServer::connection();
  xcb_screen_t* screen = XServer::screen();
  id = xcb_generate_id(c);
  // The values must follow the order of the mask bits, lowest first: back pixel, then event mask.
  const uint32_t values[] = {background, XCB_EVENT_MASK_NO_EVENT};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c, id);
  // Requests are only queued until something flushes them. Waiting for this reply means the server
  // has handled the create and map requests, so other clients can already find the window.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // round trip
}

ForeignWindow::~ForeignWindow() {
  xcb_connection_t* c = XServer::connection();
  // After stop() the connection is gone, and the window went with it.
  if (!c) return;
  xcb_destroy_window(c, id);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::vector<xcb_window_t> ForeignWindow::children() const {
  xcb_connection_t* c = XServer::connection();
  std::vector<xcb_window_t> result;
  if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr)) {
    auto* kids = xcb_query_tree_children(tree);
    // The child list lies inside the reply, so it is copied before the free.
    result.assign(kids, kids + xcb_query_tree_children_length(tree));
    std::free(tree);
  }
  return result;
}

Pixels readPixels(xcb_window_t window) {
  xcb_connection_t* c = XServer::connection();
  Pixels px;
  auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (!geometry) return px;
  int w = geometry->width, h = geometry->height;
  std::free(geometry);
  auto* image = xcb_get_image_reply(c,
                                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                  static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
                                    nullptr);
  if (!image) return px;
  // Depth 24 at 32 bits per pixel, in the server's (little-endian) order.
  const uint8_t* data = xcb_get_image_data(image);
  size_t len = static_cast<size_t>(xcb_get_image_data_length(image));
  // Guards the copy loop against a smaller pixel format. A 100x50 window needs 20000 bytes; with
  // less, the result stays empty.
  if (len >= static_cast<size_t>(w) * h * 4) {
    px.width = w;
    px.height = h;
    px.rgb.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.rgb.size(); ++i) {
      uint32_t v;
      std::memcpy(&v, data + i * 4, 4);
      // Drops the unused top byte: 0xFF202020 becomes 0x202020.
      px.rgb[i] = v & 0xffffff;
    }
  }
  std::free(image);
  return px;
}

bool Pixels::writePng(const std::string& path) const {
  if (rgb.empty()) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  // Copies row by row because cairo chooses the stride, which may exceed width * 4. The flush
  // before and mark_dirty after are what cairo requires around direct pixel access.
  for (int y = 0; y < height; ++y)
    std::memcpy(data + static_cast<ptrdiff_t>(y) * stride, &rgb[static_cast<size_t>(y) * width],
                static_cast<size_t>(width) * 4);
  cairo_surface_mark_dirty(s);
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

std::string outputPath(const std::string& fileName) {
  const char* dir = std::getenv("TINDRAL_BUILD_DIR");
  // Outside CTest the pictures go to the temporary folder, never into the checkout.
  const std::string folder = dir && *dir ? std::string(dir) : std::filesystem::temp_directory_path().string();
  return folder + "/" + fileName;
}

xcb_atom_t atom(const char* name) {
  xcb_connection_t* c = XServer::connection();
  // The 0 is only_if_exists, so an unknown name is created and not reported as missing.
  auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                  nullptr);
  xcb_atom_t a = r ? r->atom : 0;
  std::free(r);
  return a;
}

namespace {
// Reads up to 2^20 four-byte units (4 MiB) without deleting the property. The caller frees the
// reply. An absent property gives a reply of format 0, which fails the format checks of both
// readers.
xcb_get_property_reply_t* getProperty(xcb_window_t window, const char* name) {
  xcb_connection_t* c = XServer::connection();
  return xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
}
}  // namespace

std::vector<uint32_t> property32(xcb_window_t window, const char* name) {
  std::vector<uint32_t> result;
  if (auto* r = getProperty(window, name)) {
    if (r->format == 32) {
      auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
      // The length is in bytes, so 16 bytes make 4 items.
      result.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
  }
  return result;
}

std::string propertyString(xcb_window_t window, const char* name) {
  std::string result;
  if (auto* r = getProperty(window, name)) {
    if (r->format == 8)
      result.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    static_cast<size_t>(xcb_get_property_value_length(r)));
    std::free(r);
  }
  return result;
}

xcb_window_t inputFocus() {
  xcb_connection_t* c = XServer::connection();
  auto* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  // 0 can mean a failed request or that no window has the focus.
  xcb_window_t w = r ? r->focus : 0;
  std::free(r);
  return w;
}

}  // namespace Tindral::ui::test
