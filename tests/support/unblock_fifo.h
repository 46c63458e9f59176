// Runs code that must not wait on a named pipe, so that a test of it fails instead of
// hanging when it does wait: after the time-out a writer opens the pipe and closes it
// again, which ends a reader's wait (its open returns, its read sees the end).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

namespace Tindral::test {

// True when work finished within the time-out on its own; false when the pipe had to be
// opened for it (work has finished either way when this returns).
inline bool finishesWithoutAWriter(const std::filesystem::path& fifo, const std::function<void()>& work,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  std::future<void> done = std::async(std::launch::async, work);
  if (done.wait_for(timeout) == std::future_status::ready) {
    done.get();
    return true;
  }
  // Until the reader has opened its end, a non-blocking open for writing fails: retry.
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  done.get();
  return false;
}

}  // namespace Tindral::test
