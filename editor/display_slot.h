// The live displays the editor places on its pages, made in one place so the pages only
// name what a display shows and where.
#pragma once

#include <cstdint>

#include "model/param_groups.h"
#include "ui/geometry.h"

namespace Tindral {

class ParamReader;
namespace ui {
class CView;
}

// The parameters first to last (inclusive) that a display's picture depends on.
struct ParamRange {
  int32_t first = 0;
  int32_t last = 0;
  bool contains(int32_t id) const { return id >= first && id <= last; }
};

enum class DisplayKind { Wave, Filter, AmpEnv, ModEnv, Lfo, Delay, Reverb, Heat };

// What a display shows: its kind, the parameters its picture depends on, and for a wave
// view its oscillator, for an envelope view its envelope (the others need neither).
struct DisplaySource {
  DisplayKind kind;
  ParamRange reads;
  OscIds osc{};
  EnvIds env{};
};

// The wave view of an oscillator reads its on switch, wavetable and position; an envelope
// view its four stages.
inline DisplaySource waveDisplay(const OscIds& osc) {
  return {DisplayKind::Wave, {osc.on, osc.position}, osc, {}};
}
inline DisplaySource envDisplay(DisplayKind kind, const EnvIds& env) {
  return {kind, {env.attack, env.release}, {}, env};
}

// A new view of the source's kind over rect (in its container's coordinates), reading the
// parameters through reader, which must outlive it.
ui::CView* makeDisplay(const DisplaySource& source, const ui::CRect& rect, const ParamReader* reader);

}  // namespace Tindral
