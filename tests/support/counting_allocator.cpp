// The counting allocator and lock counter behind AllocationWatch: every replaceable global
// allocation and deallocation function, the C allocator and the lock entry points, each
// counted and forwarded to the C library.
#include "tests/support/counting_allocator.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__)
// Set only without the address sanitizer. It selects both the direct calls into the C library
// below and the interposed functions at the end of the file, which depend on those calls.
#define TINDRAL_COUNTS_MALLOC_AND_LOCKS 1
extern "C" {
// The C library's own names for its allocator. The malloc family defined below forwards to them,
// since calling malloc from inside its replacement would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}
#endif

namespace {

// Plain constant-initialised globals: the allocator runs before main.
thread_local bool tWatching = false;
// Shared by all threads, but only a thread whose own tWatching is set adds to them.
std::atomic<int64_t> gAllocations{0};
std::atomic<int64_t> gFrees{0};
std::atomic<int64_t> gLocks{0};

// Relaxed order is enough, because the counters publish no other data between threads.
inline void noteAllocation() {
  if (tWatching) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
inline void noteFree(void* p) {
  if (tWatching && p != nullptr) gFrees.fetch_add(1, std::memory_order_relaxed);
}

// Straight to the C library's allocator, so one allocation counts once.
#if defined(TINDRAL_COUNTS_MALLOC_AND_LOCKS)
inline void* rawAllocate(std::size_t n) {
  return __libc_malloc(n);
}
// Takes the alignment first and the size second, the reverse of allocateAligned below.
inline void* rawAllocateAligned(std::size_t align, std::size_t n) {
  return __libc_memalign(align, n);
}
inline void rawFree(void* p) {
  __libc_free(p);
}
#else
// In this branch malloc is not interposed, so the call reaches the sanitizer's allocator and is
// not counted a second time.
inline void* rawAllocate(std::size_t n) {
  return std::malloc(n);
}
inline void* rawAllocateAligned(std::size_t align, std::size_t n) {
  return std::aligned_alloc(align, n);
}
inline void rawFree(void* p) {
  std::free(p);
}
#endif

void* allocate(std::size_t n) {
  // Counted before the attempt, so an allocation that fails is counted as well.
  noteAllocation();
  // operator new must return a non-null pointer even for 0 bytes, but malloc(0) may return null,
  // which the next line would take for lack of memory.
  void* p = rawAllocate(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* allocateAligned(std::size_t n, std::align_val_t align) {
  noteAllocation();
  const std::size_t a = static_cast<std::size_t>(align);
  // Rounds the size up to a multiple of the alignment, as aligned_alloc traditionally requires:
  // for n = 20 and a = 16, (20 + 15) / 16 * 16 = 32. A size that is already a multiple stays the
  // same.
  void* p = rawAllocateAligned(a, (n + a - 1) / a * a);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Serves plain and aligned memory alike, since both kinds go back through the same free function.
// That is why the delete operators below can ignore size and alignment.
void release(void* p) {
  noteFree(p);
  rawFree(p);
}

}  // namespace

namespace Tindral::test {

// Zeroes the counters before setting the flag, so the watch starts from nothing. A second watch
// made while one is alive would wipe the first one's counts.
AllocationWatch::AllocationWatch() {
  gAllocations = 0;
  gFrees = 0;
  gLocks = 0;
  tWatching = true;
}
AllocationWatch::~AllocationWatch() {
  // The flag is thread-local, so the watch has to be destroyed on the thread that made it;
  // elsewhere the first thread would go on counting.
  tWatching = false;
}

int64_t AllocationWatch::allocations() const {
  // Can be read in the middle of a watch, since loading the counter neither allocates nor locks.
  return gAllocations.load();
}
int64_t AllocationWatch::frees() const {
  return gFrees.load();
}
int64_t AllocationWatch::locks() const {
  return gLocks.load();
}

}  // namespace Tindral::test

void* operator new(std::size_t n) {
  return allocate(n);
}
void* operator new[](std::size_t n) {
  return allocate(n);
}
// allocate reports failure by throwing. The exception must be caught here, as one leaving a
// noexcept function ends the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  // Forwards to the single-object form, which does the counting, so an array still counts once.
  return operator new(n, std::nothrow);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocateAligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return allocateAligned(n, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return operator new(n, a, std::nothrow);
}
void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release(p);
}

// The C allocator and the lock entry points, interposed for the whole process.
#if defined(TINDRAL_COUNTS_MALLOC_AND_LOCKS)
extern "C" {
void* malloc(std::size_t n) {
  noteAllocation();
  return __libc_malloc(n);
}
// Hands both factors on unmultiplied, leaving the check for an overflowing product to the C
// library.
void* calloc(std::size_t count, std::size_t n) {
  noteAllocation();
  return __libc_calloc(count, n);
}
// Counts as one allocation and no free, even when the block moves and the old one is given back.
void* realloc(void* p, std::size_t n) {
  noteAllocation();
  return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
  noteAllocation();
  return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
  noteAllocation();
  // Errors are returned as the result, not through errno, and *out stays untouched. The bit test
  // accepts powers of two only: 32 & 31 is 0, while 24 & 23 is 16 and is refused. An alignment of
  // 0 fails the first test.
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(align, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) {
  noteFree(p);
  __libc_free(p);
}
}  // extern "C"

namespace {
// The real entry points, looked up once on first use (the loader's lookup takes no pthread
// lock of its own).
template <typename Fn>
Fn realFunction(Fn& slot, const char* name) {
  // RTLD_NEXT searches the libraries after this one in load order and so finds the real function;
  // an ordinary lookup could return the wrapper itself, which would then call itself forever. The
  // slot keeps the result for later calls.
  if (slot == nullptr) slot = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
  return slot;
}
using MutexFn = int (*)(pthread_mutex_t*);
using RwlockFn = int (*)(pthread_rwlock_t*);
// Null means not looked up yet. Constant initialisation matters here too, as locks may be taken
// before main.
MutexFn gMutexLock = nullptr, gMutexTryLock = nullptr;
RwlockFn gReadLock = nullptr, gWriteLock = nullptr;

inline void noteLock() {
  if (tWatching) gLocks.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* m) {
  noteLock();
  return realFunction(gMutexLock, "pthread_mutex_lock")(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
  // Counts the attempt, so a trylock that finds the mutex taken adds to the count as well.
  noteLock();
  return realFunction(gMutexTryLock, "pthread_mutex_trylock")(m);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
  noteLock();
  return realFunction(gReadLock, "pthread_rwlock_rdlock")(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
  noteLock();
  return realFunction(gWriteLock, "pthread_rwlock_wrlock")(l);
}
}  // extern "C"
#endif
