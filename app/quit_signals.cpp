// QuitSignals: the self-pipe and the handlers.
#include "app/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

namespace Tindral {

namespace {

int gPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write that never blocks.
void onSignal(int) {
  const char byte = 1;
  (void)!::write(gPipe[1], &byte, 1);
}

}  // namespace

QuitSignals::QuitSignals() {
  static_assert(sizeof kSignals / sizeof kSignals[0] == sizeof old_ / sizeof old_[0]);
  if (gPipe[0] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &action, &old_[i]);
  installed_ = true;
}

QuitSignals::~QuitSignals() {
  if (!installed_) return;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &old_[i], nullptr);
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

int QuitSignals::fd() const {
  return installed_ ? gPipe[0] : -1;
}

}  // namespace Tindral
