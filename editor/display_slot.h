// The live displays the editor places on its pages, made in one place so the pages only
// name the kind, the rectangle and the first parameter id each reads.
#pragma once

#include <cstdint>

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

// A new view of that kind over rect (in its container's coordinates), reading the
// parameters through reader, which must outlive it. firstId names the oscillator (0 or
// 10) of a wave view and the attack (29 or 33) of an envelope view; the others ignore it.
ui::CView* makeDisplay(DisplayKind kind, const ui::CRect& rect, int32_t firstId, const ParamReader* reader);

}  // namespace Tindral
