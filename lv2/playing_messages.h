// The playing settings of a Tindral.lv2 instance (MPE on or off, the per-note bend range,
// the tuning) as the UI and the DSP speak of them through the host: patch:Set messages
// in atom sequences. The UI sets a setting (patch:Set of tindral:mpe, an atom:Bool;
// tindral:perNoteBendRange, an atom:Double; tindral:tuningFile, an atom:Path, empty for the
// standard tuning) and asks for all of them (patch:Get); the DSP tells what it plays on
// its notify port (tindral:mpe, tindral:perNoteBendRange, tindral:tuningName, an
// atom:String). Forging and reading allocate nothing: the audio thread uses them.
#pragma once

#include <cstdint>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

namespace Tindral::lv2 {

inline constexpr const char* kMpeUri = "https://brellic.example/plugins/tindral#mpe";
inline constexpr const char* kPerNoteBendRangeUri =
    "https://brellic.example/plugins/tindral#perNoteBendRange";
inline constexpr const char* kTuningFileUri = "https://brellic.example/plugins/tindral#tuningFile";
inline constexpr const char* kTuningNameUri = "https://brellic.example/plugins/tindral#tuningName";

struct PlayingUrids {
  explicit PlayingUrids(const LV2_URID_Map& map);
  LV2_URID atomBool, atomDouble, atomUrid, atomPath, atomString, atomObject, atomBlank, atomEventTransfer;
  LV2_URID patchSet, patchGet, patchProperty, patchValue;
  LV2_URID mpe, perNoteBendRange, tuningFile, tuningName;
};

struct PlayingMessage {
  enum class Kind { kNone, kGet, kMpe, kPerNoteBendRange, kTuningFile, kTuningName };
  Kind kind = Kind::kNone;
  bool on = false;
  double range = 0.0;
  // kTuningFile and kTuningName: the text without its terminating null (points into the atom).
  const char* text = nullptr;
  uint32_t textSize = 0;
};

// What an atom (an event's body, whose size the caller has checked against its buffer)
// says; kNone for anything else or a damaged message, a range outside 0..96 or NaN and a
// value running past the object's end included. A Get of any property, or of none, is kGet.
PlayingMessage readPlayingMessage(const PlayingUrids& urids, const LV2_Atom* atom);

// Each writes one complete message at the forge's position (inside a sequence, after the
// event's time); false, and nothing written, when the forge's buffer has no room for it.
// The forge must write into a buffer (no sink).
bool forgeGet(LV2_Atom_Forge& forge, const PlayingUrids& urids);
bool forgeMpe(LV2_Atom_Forge& forge, const PlayingUrids& urids, bool on);
bool forgePerNoteBendRange(LV2_Atom_Forge& forge, const PlayingUrids& urids, double range);
// property: urids.tuningFile (a path) or urids.tuningName (a string).
bool forgeText(LV2_Atom_Forge& forge, const PlayingUrids& urids, LV2_URID property, const char* text,
               uint32_t size);

}  // namespace Tindral::lv2
