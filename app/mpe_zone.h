// The MPE lower zone as TindralApp's MIDI input keeps it: whether MPE is on, how many
// member channels follow the master channel (channel 1), and the per-note bend range. The
// zone's configuration message (RPN 6 on the master channel) turns MPE on with its member
// count or off with 0; RPN 0 on a member channel sets the per-note bend range, on the
// master channel the sound's Pitch Bend Range.
//
// Threads: controlChange runs on the MIDI reader thread only (it alone keeps the RPN
// selection); setEnabled and setPerNoteBendRange come from the window thread; the readers
// may run on either. All shared values are atomics: nothing locks or waits.
#pragma once

#include <atomic>
#include <cstdint>

#include "model/rpn_parser.h"

namespace Tindral {

class MpeZone {
 public:
  static constexpr int32_t kMaxMembers = 15;
  static constexpr double kDefaultPerNoteBendRange = 48.0;

  enum class Change { kNone, kZone, kPerNoteBendRange, kMasterBendRange };

  // A control change on `channel` (0..15); says what a completed RPN message changed.
  Change controlChange(int32_t channel, int32_t controller, int32_t value);
  // MIDI reader thread: the semitones of the last kMasterBendRange change (1..24).
  int32_t masterBendRange() const { return masterBendRange_; }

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
  RpnParser rpn_;
  int32_t masterBendRange_ = 2;
  std::atomic<bool> enabled_{false};
  std::atomic<int32_t> members_{kMaxMembers};
  std::atomic<double> perNoteBendRange_{kDefaultPerNoteBendRange};
};

}  // namespace Tindral
