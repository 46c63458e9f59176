// The background every display view draws first, and the base of the display views.
#pragma once

#include <cstdint>

#include "editor/param_reader.h"
#include "ui/draw_context.h"
#include "ui/view.h"

namespace Tindral {

// A rounded panel with a faint grid of columns x rows cells and a thin border.
void drawPanel(ui::CDrawContext* context, const ui::CRect& rect, int32_t columns, int32_t rows);

// A read-only picture of parameter values read at draw time (user-interface thread). The
// reader is not owned and must outlive the view. Display views take no mouse input and
// never invalidate themselves: the editor repaints them all when a parameter changes.
class DisplayView : public ui::CView {
 public:
  DisplayView(const ui::CRect& size, const ParamReader* reader) : CView(size), reader_(reader) {
    setMouseEnabled(false);
  }

  const ParamReader* reader() const { return reader_; }

 protected:
  double norm(int32_t id) const { return reader_->normalized(id); }
  double plain(int32_t id) const { return reader_->plain(id); }

 private:
  const ParamReader* reader_;
};

}  // namespace Tindral
