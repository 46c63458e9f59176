// PresetNameSlot: the preset name Tindral.lv2's DSP keeps for its state. run writes it when
// the editor names the sound, restore when the host loads a preset or a session, and save
// reads it, which a host may call while run runs. A sequence lock: the writer never
// waits or allocates; a reader that overlapped a write reads again. The bytes are atomics,
// so a read that overlaps a write is no data race, only a retry.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tindral::lv2 {

class PresetNameSlot {
 public:
  // Names are at most 40 characters; anything longer than this is damaged and refused.
  static constexpr size_t kMaxBytes = 200;

  explicit PresetNameSlot(std::string_view name) { write(name); }

  // One writer at a time (run, or restore while run does not run, as LV2 orders them).
  // Never waits or allocates. False, and nothing changed, for a name over kMaxBytes.
  bool write(std::string_view name) {
    if (name.size() > kMaxBytes) return false;
    const uint32_t seq = sequence_.load(std::memory_order_relaxed);
    sequence_.store(seq + 1, std::memory_order_relaxed);  // odd: a write in progress
    std::atomic_thread_fence(std::memory_order_release);
    for (size_t i = 0; i < name.size(); ++i) bytes_[i].store(name[i], std::memory_order_relaxed);
    size_.store(static_cast<uint32_t>(name.size()), std::memory_order_relaxed);
    sequence_.store(seq + 2, std::memory_order_release);
    return true;
  }

  // Any thread. Copies the name into `out` (kMaxBytes at least) and returns its length;
  // never allocates, may retry while a write is in progress.
  size_t readInto(char* out) const {
    for (;;) {
      const uint32_t before = sequence_.load(std::memory_order_acquire);
      if (before & 1u) continue;
      const size_t n = size_.load(std::memory_order_relaxed);
      for (size_t i = 0; i < n && i < kMaxBytes; ++i) out[i] = bytes_[i].load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (sequence_.load(std::memory_order_relaxed) == before) return n;
    }
  }

  // Any thread but the audio thread (allocates).
  std::string read() const {
    std::array<char, kMaxBytes> text{};
    return std::string(text.data(), readInto(text.data()));
  }

 private:
  std::atomic<uint32_t> sequence_{0};
  std::atomic<uint32_t> size_{0};
  std::array<std::atomic<char>, kMaxBytes> bytes_{};
};

}  // namespace Tindral::lv2
