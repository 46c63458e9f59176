// Tindral.lv2's port indices and port values, shared by the plug-in and its UI: the MIDI
// input and the two audio outputs first, then one control input per parameter that is not
// a performance control, in id order (parameters appended later only append ports). A
// control port carries the row's plain value, percentages in percent (0.8 is 80), so a
// host's generic controls and automation lanes show the editor's units. Pure functions of
// the parameter table: safe on any thread, allocation-free.
#pragma once

#include <array>
#include <cstdint>

#include "model/params.h"

namespace Tindral::lv2 {

inline constexpr uint32_t kMidiInPort = 0;
inline constexpr uint32_t kOutLeftPort = 1;
inline constexpr uint32_t kOutRightPort = 2;
inline constexpr uint32_t kFirstControlPort = 3;
inline constexpr uint32_t kNoPort = UINT32_MAX;
inline constexpr int32_t kNoParam = -1;

namespace detail {
struct PortTable {
  std::array<uint32_t, kParamCount> portOfParam{};
  std::array<int32_t, kParamCount> paramOfControl{};
  uint32_t controlCount = 0;
};
inline const PortTable& portTable() {
  static const PortTable table = [] {
    PortTable t;
    for (const ParamSpec& spec : kParamSpecs) {
      t.portOfParam[static_cast<size_t>(spec.id)] =
          spec.performance ? kNoPort : kFirstControlPort + t.controlCount;
      if (!spec.performance) t.paramOfControl[t.controlCount++] = spec.id;
    }
    return t;
  }();
  return table;
}
}  // namespace detail

// The end of the control ports.
inline uint32_t portCount() {
  return kFirstControlPort + detail::portTable().controlCount;
}
// The atom output after the control ports: the DSP's messages to the UI (the sound's name
// and the playing settings).
inline uint32_t notifyPort() {
  return portCount();
}
// The control port of parameter id, or kNoPort (a performance control, or no parameter).
inline uint32_t portIndexOfParam(int32_t id) {
  if (id < 0 || id >= kParamCount) return kNoPort;
  return detail::portTable().portOfParam[static_cast<size_t>(id)];
}
// The parameter a control port carries, or kNoParam for any other index.
inline int32_t paramOfPortIndex(uint32_t index) {
  if (index < kFirstControlPort || index >= portCount()) return kNoParam;
  return detail::portTable().paramOfControl[index - kFirstControlPort];
}

// True for the rows whose port is in percent.
inline bool isPercentPort(const ParamSpec& spec) {
  return spec.kind == ParamKind::Percent || spec.kind == ParamKind::BipolarPercent;
}
// The port value of a normalized value of the row.
inline float portValueOfNormalized(const ParamSpec& spec, double normalized) {
  const double plain = toPlain(spec, normalized);
  return static_cast<float>(isPercentPort(spec) ? plain * 100.0 : plain);
}
// The normalized value a port value stands for (clamped into the row's range).
inline double normalizedOfPortValue(const ParamSpec& spec, float port) {
  const double plain = isPercentPort(spec) ? static_cast<double>(port) / 100.0 : static_cast<double>(port);
  return toNormalized(spec, plain);
}

}  // namespace Tindral::lv2
