// A MIDI program change handed from the MIDI reader thread to the window thread, which owns
// the controller and so does the loading: the reader stores the number and wakes the
// window thread's loop through an event descriptor; the window thread takes the newest
// number (two changes in quick succession load only the later one).
#pragma once

#include <atomic>
#include <cstdint>

namespace Tindral {

class ProgramChangeSignal {
 public:
  ProgramChangeSignal();
  ~ProgramChangeSignal();
  ProgramChangeSignal(const ProgramChangeSignal&) = delete;
  ProgramChangeSignal& operator=(const ProgramChangeSignal&) = delete;

  // The MIDI thread: program 0..127 is waiting. Never blocks or allocates.
  void post(int32_t program);
  // The window thread: the waiting program, or -1; clears the descriptor's wake-up.
  int32_t take();
  // Readable while a program waits; -1 when the system gave none (take() still works,
  // polled by whoever has a timer).
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::atomic<int32_t> pending_{-1};
};

}  // namespace Tindral
