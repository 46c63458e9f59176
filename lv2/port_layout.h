// The plug-in's ports, by index: the MIDI input and the two audio outputs first, then one
// control input per parameter that is not a performance control, in id order. The fixed
// ports come first so that parameters added after id 68 only append control ports and
// every earlier index stays what it was.
#pragma once

#include <array>
#include <cstdint>

#include "model/params.h"

namespace Tindral::lv2 {

inline constexpr uint32_t kMidiInPort = 0;
inline constexpr uint32_t kOutLeftPort = 1;
inline constexpr uint32_t kOutRightPort = 2;
inline constexpr uint32_t kFirstControlPort = 3;

// The parameter ids of the control ports, in port order (port kFirstControlPort + k holds
// ids[k]); constant data, safe on any thread.
struct ControlPorts {
  std::array<int32_t, kParamCount> ids{};
  int32_t count = 0;
};
const ControlPorts& controlPorts();

// The end of the control ports.
inline uint32_t portCount() {
  return kFirstControlPort + static_cast<uint32_t>(controlPorts().count);
}

// The atom output after the control ports: the DSP's messages to the UI (the sound's name
// and the playing settings). A UI of the same build finds it at the same index.
inline uint32_t notifyPort() {
  return portCount();
}

}  // namespace Tindral::lv2
