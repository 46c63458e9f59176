// The audio path allocates nothing and takes no lock: a counting allocator (every global
// operator new and delete, and malloc, calloc, realloc and free) and counting mutex and
// rwlock entry points watch render, noteOn, noteOff, setParam and reset for every factory
// preset at several rates.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "model/factory_presets.h"
#include "model/params.h"

#if !defined(__SANITIZE_ADDRESS__)
#define TINDRAL_COUNTS_MALLOC_AND_LOCKS 1
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}
#endif

namespace {

// Counting is per thread and only while a Watch is alive, so test set-up and gtest itself
// may allocate freely. Plain constant-initialised globals: the allocator runs before main.
thread_local bool tWatching = false;
std::atomic<int64_t> gAllocations{0};
std::atomic<int64_t> gFrees{0};
std::atomic<int64_t> gLocks{0};

inline void noteAllocation() {
  if (tWatching) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
inline void noteFree(void* p) {
  if (tWatching && p != nullptr) gFrees.fetch_add(1, std::memory_order_relaxed);
}

struct Watch {
  Watch() {
    gAllocations = 0;
    gFrees = 0;
    gLocks = 0;
    tWatching = true;
  }
  ~Watch() { tWatching = false; }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
};

// Straight to the C library's allocator, so one allocation counts once.
#if defined(TINDRAL_COUNTS_MALLOC_AND_LOCKS)
inline void* rawAllocate(std::size_t n) { return __libc_malloc(n); }
inline void* rawAllocateAligned(std::size_t align, std::size_t n) { return __libc_memalign(align, n); }
inline void rawFree(void* p) { __libc_free(p); }
#else
inline void* rawAllocate(std::size_t n) { return std::malloc(n); }
inline void* rawAllocateAligned(std::size_t align, std::size_t n) { return std::aligned_alloc(align, n); }
inline void rawFree(void* p) { std::free(p); }
#endif

void* allocate(std::size_t n) {
  noteAllocation();
  void* p = rawAllocate(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* allocateAligned(std::size_t n, std::align_val_t align) {
  noteAllocation();
  const std::size_t a = static_cast<std::size_t>(align);
  void* p = rawAllocateAligned(a, (n + a - 1) / a * a);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void release(void* p) {
  noteFree(p);
  rawFree(p);
}

}  // namespace

// Every replaceable global allocation and deallocation function.
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return operator new(n, std::nothrow); }
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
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
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

// The C allocator and the lock entry points, interposed for the whole process and forwarded
// to the C library. The address sanitizer brings its own allocator and lock interceptors,
// so under it only the operator new counting above runs.
#if defined(TINDRAL_COUNTS_MALLOC_AND_LOCKS)
extern "C" {
void* malloc(std::size_t n) {
  noteAllocation();
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
  noteAllocation();
  return __libc_calloc(count, n);
}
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
  if (slot == nullptr) slot = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
  return slot;
}
using MutexFn = int (*)(pthread_mutex_t*);
using RwlockFn = int (*)(pthread_rwlock_t*);
MutexFn gMutexLock = nullptr, gMutexTryLock = nullptr;
RwlockFn gReadLock = nullptr, gWriteLock = nullptr;
}  // namespace

extern "C" {

inline void noteLock() {
  if (tWatching) gLocks.fetch_add(1, std::memory_order_relaxed);
}
int pthread_mutex_lock(pthread_mutex_t* m) {
  noteLock();
  return realFunction(gMutexLock, "pthread_mutex_lock")(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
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

namespace Tindral {
namespace {

// The watch must see what it is meant to see, or a pass below proves nothing.
TEST(RealTime, TheCountersSeeAllocationsAndLocks) {
  void* volatile kept = nullptr;
  {
    Watch w;
    kept = ::operator new(32);
    ::operator delete(kept);
    std::vector<float> v(100);
    EXPECT_EQ(gAllocations.load(), 2);
    EXPECT_EQ(gFrees.load(), 1);
  }
#if defined(TINDRAL_COUNTS_MALLOC_AND_LOCKS)
  {
    Watch w;
    kept = std::malloc(24);
    std::free(kept);
    pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&m);
    pthread_mutex_unlock(&m);
    EXPECT_EQ(gAllocations.load(), 1);
    EXPECT_EQ(gFrees.load(), 1);
    EXPECT_EQ(gLocks.load(), 1);
  }
#endif
}

class RealTimeAtRate : public ::testing::TestWithParam<double> {};

// Everything a host or the standalone program does to a running engine, for one sound:
// its parameters arrive, a chord and more notes than there are voices, performance
// controls, note-offs with and without the pedal, blocks of awkward sizes, a reset.
void playThrough(Engine& e, const std::array<double, kParamCount>& normalized, float* l, float* r) {
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (!kParamSpecs[id].performance) e.setParam(id, toPlain(kParamSpecs[id], normalized[id]));
  }
  const int32_t blocks[] = {256, 1, 17, 512, 64, 100};
  for (int32_t note : {48, 55, 60, 64}) e.noteOn(note, 0.9f, -1);
  for (int32_t b : blocks) e.render(l, r, b);
  for (int32_t i = 0; i < 14; ++i) e.noteOn(40 + 3 * i, 0.5f, 100 + i);  // steals
  e.setParam(ParamId::PitchBend, 0.7);
  e.setParam(ParamId::ModWheel, 0.5);
  for (int32_t b : blocks) e.render(l, r, b);
  e.setParam(ParamId::SustainPedal, 1.0);
  e.noteOff(48, -1);
  e.noteOff(0, 103);
  e.render(l, r, 256);
  e.setParam(ParamId::SustainPedal, 0.0);
  for (int32_t i = 0; i < 14; ++i) e.noteOff(0, 100 + i);
  for (int32_t note : {55, 60, 64}) e.noteOff(note, -1);
  for (int32_t i = 0; i < 20; ++i) e.render(l, r, 512);
  e.setParam(200, 1.0);  // ignored id
  e.reset();
  e.render(l, r, 256);
  e.setParam(ParamId::PitchBend, 0.0);
  e.setParam(ParamId::ModWheel, 0.0);
}

TEST_P(RealTimeAtRate, EveryFactoryPresetPlaysWithoutAllocatingOrLocking) {
  Engine engine;
  engine.setSampleRate(GetParam());
  std::vector<float> l(512), r(512);
  for (const FactoryPreset& preset : factoryPresets()) {
    const std::array<double, kParamCount> normalized = factoryPresetValues(preset);
    int64_t allocations = 0, frees = 0, locks = 0;
    {
      Watch w;
      playThrough(engine, normalized, l.data(), r.data());
      allocations = gAllocations.load();
      frees = gFrees.load();
      locks = gLocks.load();
    }
    EXPECT_EQ(allocations, 0) << preset.name;
    EXPECT_EQ(frees, 0) << preset.name;
    EXPECT_EQ(locks, 0) << preset.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, RealTimeAtRate, ::testing::Values(44100.0, 48000.0, 96000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
}  // namespace Tindral
