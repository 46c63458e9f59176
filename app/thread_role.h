// ThreadRole: a checked claim that one end of a cross-thread hand-over is used by one
// thread only. The first thread to use the end takes the role; any other thread that uses
// it afterwards ends the program with a message naming the end. The checks run in debug
// builds and in the sanitizer build (TINDRAL_CHECK_ROLES); elsewhere they compile to
// nothing.
#pragma once

#if !defined(TINDRAL_CHECK_ROLES)
#if defined(NDEBUG)
#define TINDRAL_CHECK_ROLES 0
#else
#define TINDRAL_CHECK_ROLES 1
#endif
#endif

#if TINDRAL_CHECK_ROLES
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#endif

namespace Tindral {

class ThreadRole {
 public:
  explicit constexpr ThreadRole(const char* name) : name_(name) {}

#if TINDRAL_CHECK_ROLES
  // Takes the role for the calling thread, or checks that it holds it. Never allocates,
  // locks or waits.
  void check() {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id holder{};
    if (owner_.compare_exchange_strong(holder, self, std::memory_order_relaxed) || holder == self) return;
    std::fprintf(stderr, "Tindral: %s used from a second thread\n", name_);
    std::abort();
  }
  // The next thread to check takes the role (a new audio thread, say).
  void release() {
    owner_.store(std::thread::id{}, std::memory_order_relaxed);
  }

 private:
  std::atomic<std::thread::id> owner_{};
#else
  void check() {}
  void release() {}

 private:
#endif
  [[maybe_unused]] const char* name_;
};

}  // namespace Tindral
