// The display views by kind.
#include "editor/display_slot.h"

#include "editor/displays/delay_view.h"
#include "editor/displays/env_view.h"
#include "editor/displays/filter_view.h"
#include "editor/displays/heat_view.h"
#include "editor/displays/lfo_view.h"
#include "editor/displays/reverb_view.h"
#include "editor/displays/wave_view.h"
#include "editor/palette.h"

namespace Tindral {

// Turns a display description into the matching view, passing on the oscillator or envelope ids
// where the kind needs them. Both envelope kinds share one view class and differ in colour and in
// the ids given. The new view belongs to the caller, and a kind outside the enumeration gives
// null. The source's parameter range is not used here.
ui::CView* makeDisplay(const DisplaySource& source, const ui::CRect& rect, const ParamReader* reader) {
  switch (source.kind) {
    case DisplayKind::Wave:
      return new WaveView(rect, reader, source.osc);
    case DisplayKind::Filter:
      return new FilterView(rect, reader);
    case DisplayKind::AmpEnv:
      return new EnvView(rect, reader, source.env, palette::kCyan);
    case DisplayKind::ModEnv:
      return new EnvView(rect, reader, source.env, palette::kMagenta);
    case DisplayKind::Lfo:
      return new LfoView(rect, reader);
    case DisplayKind::Delay:
      return new DelayView(rect, reader);
    case DisplayKind::Reverb:
      return new ReverbView(rect, reader);
    case DisplayKind::Heat:
      return new HeatView(rect, reader);
  }
  return nullptr;
}

}  // namespace Tindral
