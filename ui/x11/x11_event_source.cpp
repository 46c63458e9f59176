// X11EventSource: the descriptor watch, the drain timer, reading and a lost connection.
#include "ui/x11/x11_event_source.h"

#include <cstdlib>
#include <utility>

namespace Tindral::ui {

// Feeds X events from one connection to the handlers given to start, driven by a descriptor watch
// and a drain timer that both call processEvents. A broken connection ends both and is reported
// through onLost. The handlers may destroy the source, so a shared flag tells a running drain to
// leave without touching members.
std::unique_ptr<X11EventSource> X11EventSource::open(std::shared_ptr<RunLoop> loop) {
  if (!loop) return nullptr;
  auto connection = X11Connection::open();
  if (!connection) return nullptr;
  return std::unique_ptr<X11EventSource>(new X11EventSource(std::move(connection), std::move(loop)));
}

X11EventSource::X11EventSource(std::unique_ptr<X11Connection> connection, std::shared_ptr<RunLoop> loop)
    : connection_(std::move(connection)), loop_(std::move(loop)) {}

X11EventSource::~X11EventSource() {
  *alive_ = false;
  stop();
}

bool X11EventSource::start(uint32_t drainIntervalMs, EventHandler onEvent, std::function<void()> afterEvents,
                           std::function<void()> onLost, std::function<bool()> pending) {
  if (fdWatch_ || lost_) return false;
  onEvent_ = std::move(onEvent);
  afterEvents_ = std::move(afterEvents);
  onLost_ = std::move(onLost);
  pending_ = std::move(pending);
  drainIntervalMs_ = drainIntervalMs;
  fdWatch_ = loop_->watchFd(connection_->fd(), [this] { processEvents(); });
  // With a pending test the timer stays off here; wake arms it later.
  if (pending_) return fdWatch_ != 0;
  drainTimer_ = loop_->startTimer(drainIntervalMs, [this] { processEvents(); });
  return fdWatch_ != 0 && drainTimer_ != 0;
}

void X11EventSource::wake() {
  if (!pending_ || drainTimer_ || !fdWatch_ || lost_) return;
  drainTimer_ = loop_->startTimer(drainIntervalMs_, [this] { processEvents(); });
}

void X11EventSource::stop() {
  // The handle is zeroed before the loop is called, so a repeated stop does nothing.
  if (fdWatch_) loop_->unwatchFd(std::exchange(fdWatch_, 0));
  if (drainTimer_) loop_->stopTimer(std::exchange(drainTimer_, 0));
}

void X11EventSource::connectionLost() {
  // Nothing more will arrive and nothing can be drawn.
  stop();
  lost_ = true;
  // Called last because the handler may destroy this object.
  if (onLost_) onLost_();
}

void X11EventSource::processEvents() {
  if (lost_) return;
  if (connection_->hasError()) {
    connectionLost();
    return;
  }
  // This copy keeps the flag readable after the source is gone; the destructor sets it to false.
  std::shared_ptr<bool> alive = alive_;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->get())) {
    if (onEvent_) onEvent_(*event);
    std::free(event);
    if (!*alive) return;  // a handler closed the window that owned this source
  }
  // The poll returns null for an empty queue and for a broken connection alike, so the error is
  // tested again.
  if (connection_->hasError()) {
    connectionLost();
    return;
  }
  if (afterEvents_) afterEvents_();
  if (!*alive) return;
  // On demand, the timer stops as soon as a drain leaves nothing pending.
  if (pending_ && drainTimer_ && !pending_()) loop_->stopTimer(std::exchange(drainTimer_, 0));
}

}  // namespace Tindral::ui
