// The program change hand-over through an eventfd.
#include "app/program_change.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace Tindral {

ProgramChangeSignal::ProgramChangeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ProgramChangeSignal::~ProgramChangeSignal() {
  if (fd_ >= 0) ::close(fd_);
}

void ProgramChangeSignal::post(int32_t program) {
  pending_.store(program, std::memory_order_release);
  if (fd_ < 0) return;
  const uint64_t one = 1;
  // A full counter (never reached in practice) still leaves the descriptor readable.
  [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

int32_t ProgramChangeSignal::take() {
  if (fd_ >= 0) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
  }
  return pending_.exchange(-1, std::memory_order_acq_rel);
}

}  // namespace Tindral
