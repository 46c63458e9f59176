// CompareSlots: the two sounds of the editor's A/B comparison. The shown slot's sound is the
// one playing (the parameters themselves); this keeps only which slot is shown and the other
// slot's sound. Until the other slot gets a sound of its own it is the playing one, so a
// state or a session from before A/B loads with both slots the loaded sound. It knows no
// plug-in format and sends nothing: its owner applies what a switch returns as edits.
//
// Owned and called on the user-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/params.h"

namespace Tindral {

class CompareSlots {
 public:
  struct Sound {
    NormalizedValues values{};
    std::string name;  // the preset name shown with it
  };

  // 0 for A, 1 for B.
  int32_t shown() const { return shown_; }
  // The slot not shown, or none while it is the playing sound.
  const std::optional<Sound>& other() const { return other_; }

  // Shows the other slot: live (the playing sound) is kept in the slot being left, and the
  // sound to play now is returned.
  Sound switchSlots(const Sound& live);
  // Copies A into B. With A shown B takes the playing sound and nothing is to be played;
  // with B shown A's sound is returned to be played in B (none when it is playing already).
  std::optional<Sound> copyAToB(const Sound& live);

  // What a saved state says; shown outside 0..1 counts as 0.
  void restore(int32_t shown, std::optional<Sound> other);
  void reset() { restore(0, std::nullopt); }

 private:
  int32_t shown_ = 0;
  std::optional<Sound> other_;
};

}  // namespace Tindral
