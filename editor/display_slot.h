// The live displays the editor places on its pages, made in one place so the pages only
// name the kind, the rectangle and the first parameter id each reads.
#pragma once

#include <cstdint>

#include "ui/geometry.h"

namespace Tindral {

class Controller;
namespace ui {
class CView;
}

enum class DisplayKind { Wave, Filter, AmpEnv, ModEnv, Lfo, Delay, Reverb, Heat };

// A new view of that kind over rect (in its container's coordinates), reading the
// parameters from firstId on through the controller.
ui::CView* makeDisplay(DisplayKind kind, const ui::CRect& rect, int32_t firstId, Controller& controller);

}  // namespace Tindral
