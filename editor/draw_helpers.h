// Drawing helpers every editor view shares: the font family and the glowing stroke.
#pragma once

#include <cstdint>

#include "ui/color.h"
#include "ui/draw_context.h"
#include "ui/font.h"
#include "ui/graphics_path.h"
#include "ui/shared_pointer.h"

namespace Tindral {

// A fresh font of the editor's family; style is ui::kNormalFace or ui::kBoldFace.
// Nothing is cached: each draw creates what it needs and releases it on return.
ui::SharedPointer<ui::CFontDesc> makeFont(ui::CCoord size, int32_t style);

// Strokes path with three wide, faint passes under a final stroke of the colour itself.
// Leaves the context's frame colour and line width changed.
void strokeGlow(ui::CDrawContext* context, ui::CGraphicsPath* path, ui::CColor colour, ui::CCoord width);

// Anti-aliased drawing on unsnapped coordinates: how nearly all editor views draw.
inline void setSmoothDrawing(ui::CDrawContext* context) {
  context->setDrawMode(ui::CDrawMode(ui::kAntiAliasing | ui::kNonIntegralMode));
}

}  // namespace Tindral
