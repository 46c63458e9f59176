// All display views on one board, each at the size the editor gives it, over a reader:
// shared by the display gallery, the tests and the repaint benchmark.
#pragma once

#include "editor/param_reader.h"
#include "ui/geometry.h"
#include "ui/view_container.h"

namespace Tindral {

// The size of the board addDisplayBoard fills.
inline constexpr ui::CRect kDisplayBoardSize{0, 0, 930, 572};

// Adds the nine display views (wavetables A and B, reverb, delay, filter, amp and mod
// envelopes, LFO, Heat) to container, in frame coordinates of a board at its origin.
void addDisplayBoard(ui::CViewContainer& container, const ParamReader* reader);

}  // namespace Tindral
