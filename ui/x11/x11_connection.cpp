// X11Connection: connecting, screens, visuals, atoms.
#include "ui/x11/x11_connection.h"

#include <cstdlib>
#include <cstring>

namespace Tindral::ui {

// Opens the connection to the X server and answers questions about screens, visuals and atoms
// through it. The constructor picks the default screen from the setup data, while the window and
// atom lookups each wait for a server reply. The destructor disconnects, so screen and visual
// pointers handed out must not outlive the object.
std::unique_ptr<X11Connection> X11Connection::open() {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  if (!c) return nullptr;
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);  // an errored connection still has to be freed
    return nullptr;
  }
  return std::unique_ptr<X11Connection>(new X11Connection(c, screen));
}

X11Connection::X11Connection(xcb_connection_t* c, int screen) : c_(c) {
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  for (int i = 0; it.rem; xcb_screen_next(&it), ++i) {
    // The first screen is a fallback until the wanted number is reached: for screen 1, index 0 is
    // stored, then index 1 replaces it and ends the loop.
    if (i == screen || !defaultScreen_) defaultScreen_ = it.data;
    if (i == screen) break;
  }
}

X11Connection::~X11Connection() {
  xcb_disconnect(c_);
}

xcb_screen_t* X11Connection::screenOfWindow(xcb_window_t window) const {
  auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
  if (!geometry) return nullptr;
  xcb_window_t root = geometry->root;
  std::free(geometry);
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c_)); it.rem; xcb_screen_next(&it))
    if (it.data->root == root) return it.data;
  return nullptr;
}

xcb_visualtype_t* X11Connection::visualType(xcb_screen_t* screen, xcb_visualid_t id) {
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == id) return v.data;
  return nullptr;
}

xcb_atom_t X11Connection::atom(const char* name) const {
  // The 0 asks the server to create the atom when it does not exist yet.
  auto cookie = xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name);
  auto* reply = xcb_intern_atom_reply(c_, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  xcb_atom_t a = reply->atom;
  std::free(reply);
  return a;
}

}  // namespace Tindral::ui
