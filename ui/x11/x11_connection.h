// An xcb connection of one window: screens, visuals and atoms looked up through it.
#pragma once

#include <xcb/xcb.h>

#include <memory>

namespace Tindral::ui {

// Each toolkit window owns its connection: editors of several plug-in instances in one host
// then share no X state, and closing one never disturbs another.
class X11Connection {
 public:
  // Connects to $DISPLAY; null when no X server answers.
  static std::unique_ptr<X11Connection> open();
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* get() const { return c_; }
  int fd() const { return xcb_get_file_descriptor(c_); }
  bool hasError() const { return xcb_connection_has_error(c_) != 0; }

  xcb_screen_t* defaultScreen() const { return defaultScreen_; }
  // The screen whose root is an ancestor of window; null when the window does not exist.
  xcb_screen_t* screenOfWindow(xcb_window_t window) const;
  // The visual type of an id on a screen (null when unknown).
  static xcb_visualtype_t* visualType(xcb_screen_t* screen, xcb_visualid_t id);

  xcb_atom_t atom(const char* name) const;

 private:
  explicit X11Connection(xcb_connection_t* c, int screen);
  xcb_connection_t* c_;
  xcb_screen_t* defaultScreen_ = nullptr;
};

}  // namespace Tindral::ui
