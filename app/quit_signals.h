// The signals that end the program as closing its window does: SIGINT (Ctrl+C), SIGTERM
// (a session's or a service manager's stop) and SIGHUP (the terminal that started it
// closed). Each only writes a byte to a pipe, which the UI thread's loop watches; the
// shutdown then runs, so a recording in progress and the sound are saved.
#pragma once

#include <signal.h>

namespace Tindral {

// One per process, on the UI thread; it restores the earlier handlers when it goes.
// Signals that arrive before the loop watches fd() wait in the pipe.
class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // Readable once one of the signals arrived; -1 when the handlers could not be set.
  int fd() const;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[3]{};
  bool installed_ = false;
};

}  // namespace Tindral
