// The URIs Tindral.lv2 is known by: the plug-in (hosts store it in their sessions to find
// the plug-in again, so it never changes), its factory presets and the keys of its state.
// They live under the maker's own web address, as the VST 3 build names it.
#pragma once

namespace Tindral::lv2 {

inline constexpr const char* kPluginUri = "https://brellic.example/plugins/tindral";
// The editor's X11 UI (lv2/ui).
inline constexpr const char* kUiUri = "https://brellic.example/plugins/tindral#ui";
// A factory preset's URI is this followed by its slug (presetSlug); banks are the
// category's slug after kBankUriPrefix.
inline constexpr const char* kPresetUriPrefix = "https://brellic.example/plugins/tindral/presets/";
inline constexpr const char* kBankUriPrefix = "https://brellic.example/plugins/tindral/banks/";

// State keys: what the ports do not hold.
inline constexpr const char* kStateVersionUri = "https://brellic.example/plugins/tindral#stateVersion";
inline constexpr const char* kPresetNameUri = "https://brellic.example/plugins/tindral#presetName";
inline constexpr const char* kPitchBendUri = "https://brellic.example/plugins/tindral#pitchBend";
inline constexpr const char* kModWheelUri = "https://brellic.example/plugins/tindral#modWheel";
inline constexpr const char* kSustainPedalUri = "https://brellic.example/plugins/tindral#sustainPedal";
// The tuning's texts (its name and the MPE setting are keyed as their patch properties:
// playing_messages.h).
inline constexpr const char* kTuningScaleUri = "https://brellic.example/plugins/tindral#tuningScale";
inline constexpr const char* kTuningKeyboardMapUri =
    "https://brellic.example/plugins/tindral#tuningKeyboardMap";

// Written into every saved state; a state without it is read as version 1.
inline constexpr int kStateVersion = 1;

}  // namespace Tindral::lv2
