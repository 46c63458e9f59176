// Test support: a virtual X server started for the test program, commands with time-outs
// (xdotool), and reading back window pixels.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tindral::ui::test {

// Starts Xvfb on a free display the first time it is asked for and points DISPLAY at it;
// stopped when the test program ends. A test that needs X calls
// `if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();`
class XServer {
 public:
  static bool ensure();
  static const std::string& whyUnavailable();
  static void stop();
  // A connection of the test itself (the foreign side: the host, the window manager).
  static xcb_connection_t* connection();
  static xcb_screen_t* screen();
};

// Runs a program (looked up in PATH) with these arguments, output discarded. Returns its
// exit status, or -1 when it could not start or ran longer than timeoutMs (then killed).
int runCommand(const std::vector<std::string>& argv, int timeoutMs = 5000);
bool haveCommand(const char* name);

// A mapped top-level window of the test's own connection, destroyed with the object.
struct ForeignWindow {
  ForeignWindow(int width, int height, uint32_t background = 0x202020);
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;
  void* handle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
  std::vector<xcb_window_t> children() const;
  xcb_window_t id = 0;
};

// The window's pixels as 0xRRGGBB (empty when it cannot be read, e.g. unmapped).
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
  bool writePng(const std::string& path) const;
};
Pixels readPixels(xcb_window_t window);

// Where screenshots go: the build folder when ctest says so, else the working folder.
std::string outputPath(const std::string& fileName);

// Reads a window property of 32-bit items (empty when absent).
std::vector<uint32_t> property32(xcb_window_t window, const char* name);
std::string propertyString(xcb_window_t window, const char* name);
xcb_atom_t atom(const char* name);
xcb_window_t inputFocus();

}  // namespace Tindral::ui::test
