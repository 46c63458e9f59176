// The editor's colour table: every drawing of the editor takes its colours from here.
#pragma once

#include "ui/color.h"

namespace Tindral::palette {

using ui::CColor;

inline constexpr CColor kBackground{9, 24, 30, 255};      // frame; top-left of the backdrop
inline constexpr CColor kBackgroundLow{30, 12, 38, 255};  // bottom-right of the backdrop
inline constexpr CColor kLine{150, 235, 230, 46};         // dividers, underlines, idle borders
inline constexpr CColor kGrid{150, 235, 230, 16};         // grid lines inside display panels
inline constexpr CColor kText{222, 246, 244, 255};        // bright text, value texts
inline constexpr CColor kTextDim{120, 160, 168, 255};     // name labels, help, inactive text
inline constexpr CColor kCyan{96, 244, 232, 255};         // main accent, active states
inline constexpr CColor kMagenta{234, 92, 214, 255};      // second accent, bipolar knobs
inline constexpr CColor kOrange{255, 128, 40, 255};       // logo, Heat low band
inline constexpr CColor kPanel{6, 14, 20, 200};           // fill of display panels
inline constexpr CColor kTrack{150, 235, 230, 34};        // knob track ring

}  // namespace Tindral::palette
