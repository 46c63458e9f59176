// Building the bank leaves nothing of FFTW allocated: its plan and planner tables are
// released, so a host that unloads the plug-in gets all of that memory back. Its own
// program, so that the build measured is the first use of FFTW in the process; CTest runs
// it without glibc's per-thread cache, which would hide freed blocks from mallinfo2.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/wavetable_bank.h"

namespace Tindral {
namespace {

TEST(WavetableBankMemory, BuildingLeavesNoFftwMemoryBehind) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator does not report through mallinfo2";
#endif
  // The build shares its work among a few threads. The C library keeps the stacks of ended
  // threads (and their thread-local blocks) for the next ones; that cache is the library's,
  // not FFTW's, so it is filled before the measurement.
  {
    std::vector<std::thread> warm;
    for (int32_t i = 0; i < 4; ++i) warm.emplace_back([] {});
    for (std::thread& t : warm) t.join();
  }
  const size_t before = mallinfo2().uordblks;
  { const std::unique_ptr<WavetableBank> bank = WavetableBank::build(); }
  const size_t after = mallinfo2().uordblks;
  EXPECT_LT(after > before ? after - before : 0, size_t{1024});
}

}  // namespace
}  // namespace Tindral
