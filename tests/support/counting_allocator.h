// Proof that a stretch of code allocates nothing and takes no lock: linking
// counting_allocator.cpp into a test program replaces every global operator new and delete
// (and, outside the address sanitizer, interposes malloc, calloc, realloc, free and the
// pthread mutex and rwlock entry points) with forwarding versions that count. A program
// may replace the global allocator only once, so it links this file or has its own.
#pragma once

#include <cstdint>

namespace Tindral::test {

// The address sanitizer brings its own allocator and lock interceptors; under it only the
// operator new and delete calls are counted.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsMallocAndLocks = false;
#else
inline constexpr bool kCountsMallocAndLocks = true;
#endif

// Counts what the constructing thread does while the watch is alive; other threads, and
// the test's own set-up outside the watch, may allocate freely. One watch at a time.
class AllocationWatch {
 public:
  AllocationWatch();  // zeroes the counts
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  int64_t allocations() const;
  int64_t frees() const;  // of memory other than null
  int64_t locks() const;  // mutex lock and trylock, rwlock read and write lock
};

}  // namespace Tindral::test
