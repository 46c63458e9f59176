// The busiest copy loops of voice_kernels.h built a second time for AVX2 (eight float and
// four double lanes), chosen at run time when the processor has AVX2. Each lane performs
// the same single operations as the baseline kernels (no fused multiply-add), so both give
// the same bits; the baseline kernels finish whatever frames or copies are left over.
#pragma once

#include <cstdint>

#include "engine/stage_params.h"
#include "engine/voice_kernels.h"

namespace Tindral::voiceFilter {
struct Job;  // voice_filter.h
}

namespace Tindral::voiceKernels {

// Which build of the copy kernels the voice renderer runs.
enum class KernelSet { Baseline, Avx2 };

// Avx2 when the processor has it (asked once per process), otherwise Baseline.
KernelSet bestKernelSet();

namespace avx2 {

// readCopy for each copy of the run, copy 0 first, over the first n / 8 * 8 frames;
// returns how many frames it did. raw, when not null, receives the run's first copy.
template <bool kModulated, bool kAdd>
int32_t readCopies(const CopyRun& run, const float* m, double depth, float* sumL, float* sumR, float* raw,
                   int32_t n);

// advanceCopies for the first count / 4 * 4 copies; returns how many copies it did.
int32_t advanceCopies(double* phases, const double* increments, int32_t count, double (*out)[kMaxFrames],
                      int32_t n);

// fastTanh in place over the first n / 8 * 8 values; returns how many it did.
int32_t tanhInPlace(float* x, int32_t n);

// fastSinOfPhases over the first n / 4 * 4 phases (each within 0..kFastSinLimit); returns
// how many it did.
int32_t sinOfPhases(const double* phase, float* out, int32_t n);

// y[i] = fastLog1pUnit(fastExpNonPositive(y[i])) in place over the first n / 4 * 4 values
// (Heat's ln cosh); returns how many it did.
int32_t log1pOfExp(double* y, int32_t n);

// The voice filter for whole groups of four jobs, when n is a multiple of 8 (else none);
// returns how many jobs it did. Each lane does Svf::tick's steps, as voiceFilter's do.
int32_t filterJobs(FilterMode mode, voiceFilter::Job* jobs, int32_t count, int32_t n);

}  // namespace avx2
}  // namespace Tindral::voiceKernels
