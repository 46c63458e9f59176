// The MPE lower zone as TindralApp's MIDI input keeps it: whether MPE is on, how many
// member channels follow the master channel (channel 1), and the per-note bend range. The
// zone's configuration message (RPN 6 on the master channel) turns MPE on with its member
// count or off with 0; RPN 0 on a member channel sets the per-note bend range.
//
// Threads: controlChange runs on the MIDI reader thread only (it alone keeps the RPN
// selection); setEnabled and setPerNoteBendRange come from the window thread; the readers
// may run on either. All shared values are atomics: nothing locks or waits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Tindral {

class MpeZone {
 public:
  static constexpr int32_t kMaxMembers = 15;
  static constexpr double kDefaultPerNoteBendRange = 48.0;

  enum class Change { kNone, kZone, kPerNoteBendRange };

  // A control change on `channel` (0..15); says what a completed RPN message changed.
  Change controlChange(int32_t channel, int32_t controller, int32_t value);

  // Whether `channel` (0..15) is a member channel of the zone while MPE is on.
  bool isMember(int32_t channel) const {
    return enabled() && channel >= 1 && channel <= members_.load(std::memory_order_relaxed);
  }
  bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
  // The user's switch: on takes every channel but the master as a member.
  void setEnabled(bool on);
  double perNoteBendRange() const { return perNoteBendRange_.load(std::memory_order_relaxed); }
  void setPerNoteBendRange(double semitones);

 private:
  static constexpr int16_t kNull = 127;  // no parameter selected (RPN 127/127)
  std::array<int16_t, 16> rpnMsb_ = filled(kNull);
  std::array<int16_t, 16> rpnLsb_ = filled(kNull);
  std::atomic<bool> enabled_{false};
  std::atomic<int32_t> members_{kMaxMembers};
  std::atomic<double> perNoteBendRange_{kDefaultPerNoteBendRange};

  static constexpr std::array<int16_t, 16> filled(int16_t v) {
    std::array<int16_t, 16> a{};
    a.fill(v);
    return a;
  }
};

}  // namespace Tindral
