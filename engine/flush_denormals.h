// Flush-to-zero and denormals-are-zero for the calling thread while an object of this
// type lives. Decaying filter and reverb tails reach denormal values, which cost many
// times the normal arithmetic; the plug-in's audio thread renders with both bits set, so
// offline renders set them too and give the same samples.
#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Tindral {

inline constexpr unsigned int kFlushDenormalsMask = 0x8040;  // FTZ | DAZ in MXCSR

class ScopedFlushDenormals {
 public:
#if defined(__SSE__)
  ScopedFlushDenormals() : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ | kFlushDenormalsMask);
  }
  ~ScopedFlushDenormals() {
    _mm_setcsr(saved_);
  }
#endif
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

 private:
#if defined(__SSE__)
  unsigned int saved_;
#endif
};

}  // namespace Tindral
