// The board of all display views at the editor's sizes.
#include "editor/displays/display_layout.h"

#include "editor/displays/delay_view.h"
#include "editor/displays/env_view.h"
#include "editor/displays/filter_view.h"
#include "editor/displays/heat_view.h"
#include "editor/displays/lfo_view.h"
#include "editor/displays/reverb_view.h"
#include "editor/displays/wave_view.h"
#include "editor/palette.h"

namespace Tindral {

// Places one view per display on a fixed board, all reading through the same reader, which must
// outlive them. The rectangles are absolute and tied to kDisplayBoardSize: the outer edges at 916
// and 558 leave a margin of 14 in a board of 930 by 572.
void addDisplayBoard(ui::CViewContainer& container, const ParamReader* reader) {
  using ui::CRect;
  // The top row starts at 30, which leaves room above for the gallery's title, from 6 to 24.
  container.addView(new WaveView(CRect(14, 30, 236, 166), reader, kOscAIds));
  container.addView(new WaveView(CRect(250, 30, 472, 166), reader, kOscBIds));
  container.addView(new ReverbView(CRect(486, 30, 818, 166), reader));
  container.addView(new DelayView(CRect(14, 180, 354, 316), reader));
  container.addView(new FilterView(CRect(368, 180, 528, 292), reader));
  // The two envelopes differ only in place, ids and colour.
  container.addView(new EnvView(CRect(542, 180, 722, 260), reader, kAmpEnvIds, palette::kCyan));
  container.addView(new EnvView(CRect(736, 180, 916, 260), reader, kModEnvIds, palette::kMagenta));
  container.addView(new LfoView(CRect(542, 274, 728, 354), reader));
  container.addView(new HeatView(CRect(14, 330, 466, 558), reader));
}

}  // namespace Tindral
