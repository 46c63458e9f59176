// The editor's size (zoom): the choices, their texts, and the user's choice kept in the
// settings file (key "zoom", in percent) for every instance and product to read. The size
// multiplies the host's content scale. UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Tindral {

inline constexpr std::array<int32_t, 5> kZoomPercents = {75, 100, 125, 150, 200};

// "125 %".
std::string zoomText(int32_t percent);
// The index of percent among kZoomPercents, or -1.
int32_t zoomIndex(int32_t percent);

// The saved choice, 100 when there is none or it is no choice of the list.
int32_t readZoomSetting();
// Keeps the choice; empty when written, else one line for the user.
std::string writeZoomSetting(int32_t percent);

}  // namespace Tindral
