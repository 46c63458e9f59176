// Builds the eight wavetables: a harmonic spectrum per frame from each table's formula,
// then one inverse real FFT per band level, normalised per frame from the full-band row.
#include "engine/wavetable_bank.h"

#include <fftw3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/math_constants.h"

namespace Tindral {

namespace {

constexpr int32_t kMaxHarmonic = 1023;  // the Nyquist bin (1024) always stays empty
constexpr int32_t kBins = WavetableBank::kRowLength / 2 + 1;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kFourOverPi = 1.2732395447351628;
constexpr double kPiSquared = 9.869604401089358;
constexpr double kOneOver130 = 0.007692307692307693;
constexpr double kFrameStep = 0.03225806451612903;  // 1/31: frame j sits at position j/31

// Cosine (a) and sine (b) amplitude of harmonics 1..1023; index 0 (DC) stays 0.
struct Spectrum {
  double a[kMaxHarmonic + 1];
  double b[kMaxHarmonic + 1];
};

// +1 for odd k, -1 for even k.
double oddSign(int32_t k) {
  return (k & 1) != 0 ? 1.0 : -1.0;
}

// Segment index and fraction of a morph over `segments` equal parts of x = 0..1.
void segment(double x, int32_t segments, int32_t& i, double& f) {
  const double scaled = x * segments;
  i = std::min(static_cast<int32_t>(scaled), segments - 1);
  f = scaled - i;
}

// Sine, triangle, saw and square.
double basicShape(int32_t shape, int32_t k) {
  const bool odd = (k & 1) != 0;
  switch (shape) {
    case 0:
      return k == 1 ? 1.0 : 0.0;
    case 1: {
      if (!odd) return 0.0;
      const double sign = (((k - 1) / 2) & 1) == 0 ? 1.0 : -1.0;
      return 8.0 / (kPiSquared * k * k) * sign;
    }
    case 2:
      return oddSign(k) * kTwoOverPi / k;
    default:
      return odd ? kFourOverPi / k : 0.0;
  }
}

// The powers and tapers of the harmonic number that the spectra use, the same for every
// frame: computed once per build instead of once per frame (the very same calls, so the
// same values).
struct HarmonicTables {
  double pow080[kMaxHarmonic + 1];  // k^-0.8
  double pow035[kMaxHarmonic + 1];  // k^-0.35
  double pow125[kMaxHarmonic + 1];  // k^-1.25
  double pow085[kMaxHarmonic + 1];  // k^-0.85
  double taper[kMaxHarmonic + 1];   // e^((48 - k) / 16)
  // Band weights, level by level (see bandWeight).
  double weight[WavetableBank::kLevels][kMaxHarmonic + 1];

  HarmonicTables();
};

double vespraComponent(const HarmonicTables& t, int32_t component, int32_t k) {
  const bool odd = (k & 1) != 0;
  switch (component) {
    case 0:
      return 1.0 / k;
    case 1:
      return odd ? 1.0 / k : 0.0;
    case 2:
      return odd ? 1.0 / (double(k) * k) : 0.0;
    case 3:
      return -oddSign(k) * t.pow125[k];
    default:
      return t.pow085[k] * (k % 3 == 1 ? 1.0 : 0.12);
  }
}

// Formant centres (Hz at a 130 Hz fundamental) of the five vowel shapes.
constexpr double kVowelF1[5] = {800.0, 400.0, 250.0, 450.0, 325.0};
constexpr double kVowelF2[5] = {1150.0, 1600.0, 2250.0, 800.0, 700.0};

// Fills the spectrum of table `table` at frame position x.
void tableSpectrum(const HarmonicTables& t, int32_t table, double x, Spectrum& s) {
  std::fill(std::begin(s.a), std::end(s.a), 0.0);
  std::fill(std::begin(s.b), std::end(s.b), 0.0);
  switch (table) {
    case 0: {  // Basic Shapes: sine -> triangle -> saw -> square
      int32_t i;
      double f;
      segment(x, 3, i, f);
      for (int32_t k = 1; k <= kMaxHarmonic; ++k)
        s.b[k] = (1.0 - f) * basicShape(i, k) + f * basicShape(i + 1, k);
      break;
    }
    case 1: {  // Harmonic Sweep: full-strength harmonics grow with x^2, one at the edge partly faded
      const double edge = 120.0 * (x * x) + 2.0;
      for (int32_t k = 1; k <= kMaxHarmonic; ++k) s.b[k] = t.pow080[k] * std::clamp(edge - k, 0.0, 1.0);
      break;
    }
    case 2: {  // Pulse Width: a cosine-phase pulse, duty 50 % falling to 4 %
      const double duty = 0.5 - 0.46 * x;
      for (int32_t k = 1; k <= kMaxHarmonic; ++k) s.a[k] = kTwoOverPi / k * std::sin(kPi * k * duty);
      break;
    }
    case 3: {  // Zel Vowels: two moving formants over a k^-0.35 floor
      int32_t i;
      double f;
      segment(x, 4, i, f);
      const double f1 = ((1.0 - f) * kVowelF1[i] + f * kVowelF1[i + 1]) * kOneOver130;
      const double f2 = ((1.0 - f) * kVowelF2[i] + f * kVowelF2[i + 1]) * kOneOver130;
      const double w1 = 0.12 * f1 + 1.2;
      const double w2 = 0.1 * f2 + 1.6;
      for (int32_t k = 1; k <= kMaxHarmonic; ++k) {
        const double e1 = (k - f1) / w1;
        const double e2 = (k - f2) / w2;
        s.b[k] = (std::exp(-(e1 * e1)) + 0.6 * std::exp(-(e2 * e2)) + 0.015) * t.pow035[k] * oddSign(k);
      }
      break;
    }
    case 4: {  // Growl: a comb-like magnitude, each harmonic's phase shifted by 0.9 k x
      const double evenA = 0.385 + 0.315 * x;
      const double evenB = 0.165 + 0.135 * x;
      const double comb = 1.3 * x + 0.12;
      for (int32_t k = 1; k <= kMaxHarmonic; ++k) {
        const bool odd = (k & 1) != 0;
        const double m = ((odd ? 0.7 : evenA) * std::fabs(std::cos(k * comb)) + (odd ? 0.3 : evenB)) / k;
        const double phase = 0.9 * k * x;
        s.a[k] = m * std::sin(phase);
        s.b[k] = m * std::cos(phase);
      }
      break;
    }
    case 5: {  // Digital: a saw with a pattern of harmonics, set by x, dropped to 0.12
      const int32_t h = 2 + static_cast<int32_t>(14.0 * x);
      for (int32_t k = 1; k <= kMaxHarmonic; ++k) {
        const double c = (5 * k) % h <= h / 2 ? 1.0 : 0.12;
        s.b[k] = oddSign(k) * c / k;
      }
      break;
    }
    case 6: {  // Supersaw Stack: saws at 1x, plus 2x and 3x fading in with x
      for (int32_t k = 1; k <= kMaxHarmonic; ++k) {
        double v = oddSign(k) * kTwoOverPi / k;
        if (k % 2 == 0) v += oddSign(k / 2) * kTwoOverPi / (k / 2) * (0.7 * x);
        if (k % 3 == 0) v += oddSign(k / 3) * kTwoOverPi / (k / 3) * (0.5 * x);
        s.b[k] = v;
      }
      break;
    }
    default: {  // Vespra: five spectra morphed in turn, tapered above harmonic 48
      int32_t i;
      double f;
      segment(x, 4, i, f);
      for (int32_t k = 1; k <= kMaxHarmonic; ++k) {
        const double v = (1.0 - f) * vespraComponent(t, i, k) + f * vespraComponent(t, i + 1, k);
        s.b[k] = k <= 48 ? v : v * t.taper[k];
      }
      break;
    }
  }
}

// The weight of harmonic k at band limit g: flat to 0.75 g, then a linear fade reaching 0 at g.
double bandWeight(int32_t k, int32_t g) {
  if (k <= 0.75 * g) return 1.0;
  return std::max(0.0, 4.0 * (g - k) / g);
}

HarmonicTables::HarmonicTables() {
  for (int32_t k = 1; k <= kMaxHarmonic; ++k) {
    pow080[k] = std::pow(double(k), -0.8);
    pow035[k] = std::pow(double(k), -0.35);
    pow125[k] = std::pow(double(k), -1.25);
    pow085[k] = std::pow(double(k), -0.85);
    taper[k] = std::exp((48 - k) * 0.0625);
  }
  for (int32_t level = 0; level < WavetableBank::kLevels; ++level) {
    for (int32_t k = 1; k <= kMaxHarmonic; ++k) weight[level][k] = bandWeight(k, 1024 >> level);
  }
}

// FFTW buffers, aligned as FFTW expects for the shared plan.
template <typename T>
struct FftwBuffer {
  explicit FftwBuffer(size_t count) : data(static_cast<T*>(fftw_malloc(sizeof(T) * count))) {}
  ~FftwBuffer() { fftw_free(data); }
  FftwBuffer(const FftwBuffer&) = delete;
  FftwBuffer& operator=(const FftwBuffer&) = delete;
  T* data;
};

// The complex-to-real plan of one build. FFTW's planner is not thread-safe, so builds
// take turns (see build()).
class InversePlan {
 public:
  InversePlan() {
    FftwBuffer<fftw_complex> in(kBins);
    FftwBuffer<double> out(WavetableBank::kRowLength);
    plan_ = fftw_plan_dft_c2r_1d(WavetableBank::kRowLength, in.data, out.data, FFTW_ESTIMATE);
  }

  // out[n] = in[0] + 2 Re sum_{k=1}^{N/2} in[k] e^{+2 pi i k n / N} (unnormalised);
  // destroys `in`. Both arrays come from fftw_malloc, like the planning arrays.
  void execute(fftw_complex* in, double* out) const { fftw_execute_dft_c2r(plan_, in, out); }

  ~InversePlan() { fftw_destroy_plan(plan_); }
  InversePlan(const InversePlan&) = delete;
  InversePlan& operator=(const InversePlan&) = delete;

 private:
  fftw_plan plan_;
};

// Renders all band levels of one frame into `rows` (level l's row at l * rowsApart floats).
void renderFrame(const HarmonicTables& t, const Spectrum& s, const InversePlan& plan, fftw_complex* bins,
                 double* samples, float* rows, int64_t rowsApart) {
  double scale = 1.0;
  for (int32_t level = 0; level < WavetableBank::kLevels; ++level) {
    const int32_t g = 1024 >> level;
    const int32_t top = std::min(g, kMaxHarmonic);
    // Bin k = w (a - i b) / 2 makes the c2r output exactly sum_k w (a cos + b sin).
    std::memset(bins, 0, sizeof(fftw_complex) * kBins);
    for (int32_t k = 1; k <= top; ++k) {
      const double w = t.weight[level][k];
      bins[k][0] = 0.5 * w * s.a[k];
      bins[k][1] = -(0.5 * w * s.b[k]);
    }
    plan.execute(bins, samples);
    if (level == 0) {
      double peak = 0.0;
      for (int32_t n = 0; n < WavetableBank::kRowLength; ++n) peak = std::max(peak, std::fabs(samples[n]));
      scale = 1.0 / std::max(1e-9, peak);
    }
    float* row = rows + level * rowsApart;
    for (int32_t n = 0; n < WavetableBank::kRowLength; ++n) row[n] = static_cast<float>(samples[n] * scale);
    row[WavetableBank::kRowLength] = row[0];
  }
}

}  // namespace

// The 23 MB of samples sit on 2 MB boundaries and ask for huge pages, so that their first
// touch during the build costs a dozen page faults instead of thousands.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kBankBytes =
    (sizeof(float) * size_t(WavetableBank::kTotalFloats) + kHugePage - 1) / kHugePage * kHugePage;

WavetableBank::WavetableBank() : data_(static_cast<float*>(std::aligned_alloc(kHugePage, kBankBytes))) {
  if (data_ == nullptr) throw std::bad_alloc();
  madvise(data_.get(), kBankBytes, MADV_HUGEPAGE);  // only a hint: without it, plain pages
}

void WavetableBank::FreeMemory::operator()(float* p) const {
  std::free(p);
}

namespace {

// What one worker of the build writes into: a spectrum, FFTW's input and output.
struct Workspace {
  FftwBuffer<fftw_complex> bins{kBins};
  FftwBuffer<double> samples{WavetableBank::kRowLength};
  Spectrum spectrum;
};

// One worker's share of the build: every table whose number leaves `index` when divided by
// `workers`. Each row is computed alone, so the order and the sharing change no bit.
// Allocates nothing: the workspace comes from the thread that starts the build.
void buildTables(const HarmonicTables& tables, const InversePlan& plan, Workspace& w, float* data,
                 int32_t index, int32_t workers) {
  constexpr int64_t kLevelStride = int64_t(WavetableBank::kFrames) * WavetableBank::kRowStride;
  for (int32_t table = index; table < WavetableBank::kTables; table += workers) {
    for (int32_t frame = 0; frame < WavetableBank::kFrames; ++frame) {
      tableSpectrum(tables, table, frame * kFrameStep, w.spectrum);
      float* rows = data + (int64_t(table) * WavetableBank::kLevels * WavetableBank::kFrames + frame) *
                               WavetableBank::kRowStride;
      renderFrame(tables, w.spectrum, plan, w.bins.data, w.samples.data, rows, kLevelStride);
    }
  }
}

}  // namespace

std::unique_ptr<WavetableBank> WavetableBank::build() {
  std::unique_ptr<WavetableBank> bank(new WavetableBank());
  // FFTW is used nowhere else, so once the bank is built all of FFTW's memory (the plan,
  // the planner's tables) is released: nothing of it stays behind in a host that unloads
  // the plug-in. The lock keeps concurrent builds from sharing the planner.
  static std::mutex fftwLock;
  const std::lock_guard<std::mutex> lock(fftwLock);
  {
    const InversePlan plan;  // executing one plan on different arrays is safe in parallel
    const auto tables = std::make_unique<HarmonicTables>();
    // The tables are shared among a few threads, which shortens the wait of the first
    // engine (a host's scan, a program's start) without changing the work. A thread that
    // cannot be started leaves its share to this one.
    const int32_t workers = static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::unique_ptr<Workspace>> spaces;
    for (int32_t index = 0; index < workers; ++index) spaces.push_back(std::make_unique<Workspace>());
    float* data = bank->data_.get();
    std::vector<std::thread> helpers;
    helpers.reserve(workers);
    std::vector<int32_t> leftOver;
    for (int32_t index = 1; index < workers; ++index) {
      try {
        helpers.emplace_back(buildTables, std::cref(*tables), std::cref(plan), std::ref(*spaces[index]), data,
                             index, workers);
      } catch (const std::system_error&) {
        leftOver.push_back(index);
      }
    }
    buildTables(*tables, plan, *spaces[0], data, 0, workers);
    for (int32_t index : leftOver) buildTables(*tables, plan, *spaces[index], data, index, workers);
    for (std::thread& t : helpers) t.join();
  }
  fftw_cleanup();
  return bank;
}

const WavetableBank& WavetableBank::instance() {
  // Thread-safe static initialisation: one build per process, concurrent first callers wait.
  static const std::unique_ptr<WavetableBank> bank = build();
  return *bank;
}

}  // namespace Tindral
