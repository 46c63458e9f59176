// The CLIPBOARD selection of one X window: owning it with a text (answering other clients'
// requests for it as UTF-8) and asking its owner for its text.
#pragma once

#include "ui/platform_window.h"
#include "ui/x11/x11_connection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Tindral::ui {

// Requests and answers are events on the window's own connection: nothing here waits for
// another client, so an owner that never answers costs nothing but the pending request.
// UI thread only.
class X11Clipboard {
 public:
  X11Clipboard(X11Connection& connection, uint32_t window);

  // Takes the selection with text.
  void setText(std::string text);
  // Asks the owner for UTF-8 text; done comes with a SelectionNotify (at once when this
  // window owns the selection).
  void request(size_t maxBytes, PlatformWindow::ClipboardDone done);
  // SelectionRequest, SelectionNotify and SelectionClear for this window; true when the
  // event was one of them.
  bool handleEvent(const xcb_generic_event_t* event);

 private:
  void answer(const xcb_selection_request_event_t& request);
  void finish(std::optional<std::string> text);

  X11Connection& connection_;
  uint32_t window_;
  xcb_atom_t clipboard_, utf8_, targets_, text_, property_, incr_;
  std::optional<std::string> owned_;  // what we offer while we own the selection
  PlatformWindow::ClipboardDone pending_;
  size_t pendingLimit_ = 0;
};

}  // namespace Tindral::ui
