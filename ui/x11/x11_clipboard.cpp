// X11Clipboard: the selection protocol of the inter-client conventions for one text
// target, without the incremental transfer (a sound's text is a few kilobytes).
#include "ui/x11/x11_clipboard.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Tindral::ui {

X11Clipboard::X11Clipboard(X11Connection& connection, uint32_t window)
    : connection_(connection),
      window_(window),
      clipboard_(connection.atom("CLIPBOARD")),
      utf8_(connection.atom("UTF8_STRING")),
      targets_(connection.atom("TARGETS")),
      text_(connection.atom("TEXT")),
      property_(connection.atom("TINDRAL_CLIPBOARD")),
      incr_(connection.atom("INCR")) {}

void X11Clipboard::setText(std::string text) {
  xcb_connection_t* c = connection_.get();
  owned_ = std::move(text);
  xcb_set_selection_owner(c, window_, clipboard_, XCB_CURRENT_TIME);
  xcb_flush(c);
}

void X11Clipboard::request(size_t maxBytes, PlatformWindow::ClipboardDone done) {
  if (!done) return;
  xcb_connection_t* c = connection_.get();
  if (owned_) {
    // Our own text: no round trip through the server.
    std::optional<std::string> text = owned_->size() <= maxBytes ? owned_ : std::nullopt;
    done(std::move(text));
    return;
  }
  pending_ = std::move(done);
  pendingLimit_ = maxBytes;
  xcb_convert_selection(c, window_, clipboard_, utf8_, property_, XCB_CURRENT_TIME);
  xcb_flush(c);
}

void X11Clipboard::finish(std::optional<std::string> text) {
  PlatformWindow::ClipboardDone done = std::move(pending_);
  pending_ = nullptr;
  if (done) done(std::move(text));
}

bool X11Clipboard::handleEvent(const xcb_generic_event_t* event) {
  xcb_connection_t* c = connection_.get();
  switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
      answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
      return true;
    case XCB_SELECTION_CLEAR: {
      auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
      if (e->selection == clipboard_) owned_.reset();
      return true;
    }
    case XCB_SELECTION_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
      if (e->requestor != window_ || e->selection != clipboard_) return true;
      if (e->property == XCB_NONE) {
        finish(std::nullopt);  // no owner, or no text
        return true;
      }
      // One byte more than allowed tells a text that is too long from one that fits.
      const auto words = static_cast<uint32_t>(pendingLimit_ / 4 + 1);
      auto* reply = xcb_get_property_reply(
          c, xcb_get_property(c, 1, window_, property_, XCB_ATOM_ANY, 0, words), nullptr);
      std::optional<std::string> text;
      if (reply && reply->format == 8 && reply->type != incr_ && reply->bytes_after == 0) {
        const auto length = static_cast<size_t>(xcb_get_property_value_length(reply));
        if (length <= pendingLimit_)
          text.emplace(static_cast<const char*>(xcb_get_property_value(reply)), length);
      } else if (reply && reply->bytes_after != 0) {
        xcb_delete_property(c, window_, property_);
      }
      std::free(reply);
      xcb_flush(c);
      finish(std::move(text));
      return true;
    }
    default:
      return false;
  }
}

void X11Clipboard::answer(const xcb_selection_request_event_t& request) {
  xcb_connection_t* c = connection_.get();
  // Old clients name no property: the target then doubles as one.
  xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
  if (request.selection != clipboard_ || !owned_) {
    property = XCB_NONE;
  } else if (request.target == targets_) {
    const xcb_atom_t offered[] = {targets_, utf8_, text_, XCB_ATOM_STRING};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 4, offered);
  } else if (request.target == utf8_ || request.target == text_ || request.target == XCB_ATOM_STRING) {
    // Preset text is ASCII apart from the name, so STRING gets the same bytes.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property,
                        request.target == XCB_ATOM_STRING ? xcb_atom_t{XCB_ATOM_STRING} : utf8_, 8,
                        static_cast<uint32_t>(owned_->size()), owned_->data());
  } else {
    property = XCB_NONE;  // a target we do not offer
  }

  xcb_selection_notify_event_t notify;
  std::memset(&notify, 0, sizeof notify);
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = property;
  xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  xcb_flush(c);
}

}  // namespace Tindral::ui
