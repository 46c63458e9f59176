// Where a toolkit window's X events come from: its own connection, wired to a run loop.
#pragma once

#include "ui/run_loop.h"
#include "ui/x11/x11_connection.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Tindral::ui {

// The connection is read whenever the loop sees its descriptor readable, and on a drain
// timer: xcb moves events into its own queue while it waits for a reply, and those never
// make the descriptor readable again. The drain timer runs all the time, or, with a
// pending test, only from a wake until a drain finds nothing pending: an idle window then
// sets no timer at all. UI thread only.
class X11EventSource {
 public:
  using EventHandler = std::function<void(const xcb_generic_event_t& event)>;

  // Null when loop is null or no X server answers.
  static std::unique_ptr<X11EventSource> open(std::shared_ptr<RunLoop> loop);
  ~X11EventSource();
  X11EventSource(const X11EventSource&) = delete;
  X11EventSource& operator=(const X11EventSource&) = delete;

  X11Connection* connection() const { return connection_.get(); }

  // Starts reading: every waiting event goes to onEvent, then afterEvents runs. A handler
  // may destroy the source's owner and with it the source; reading then ends at once.
  // onLost runs once when the connection breaks (the server went away) and nothing is
  // read after it. False when the loop refused the descriptor or the timer.
  bool start(uint32_t drainIntervalMs, EventHandler onEvent, std::function<void()> afterEvents,
             std::function<void()> onLost, std::function<bool()> pending = nullptr);
  // With a pending test: arms the drain timer (if it is not running) because work is
  // pending (a region to paint, a reply waited for outside event handling).
  void wake();
  // Reads and hands on everything waiting now (the loop calls this; tests may too).
  void processEvents();

 private:
  X11EventSource(std::unique_ptr<X11Connection> connection, std::shared_ptr<RunLoop> loop);
  void stop();
  void connectionLost();

  std::unique_ptr<X11Connection> connection_;
  std::shared_ptr<RunLoop> loop_;
  RunLoop::Handle fdWatch_ = 0;
  RunLoop::Handle drainTimer_ = 0;
  bool lost_ = false;
  EventHandler onEvent_;
  std::function<void()> afterEvents_;
  std::function<void()> onLost_;
  std::function<bool()> pending_;
  uint32_t drainIntervalMs_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tindral::ui
