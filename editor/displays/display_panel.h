// The background every display view draws first, and the base of the display views.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/param_reader.h"
#include "ui/draw_context.h"
#include "ui/kept_picture.h"
#include "ui/view.h"

namespace Tindral {

// A rounded panel with a faint grid of columns x rows cells and a thin border.
void drawPanel(ui::CDrawContext* context, const ui::CRect& rect, int32_t columns, int32_t rows);

// A read-only picture of parameter values read at draw time (user-interface thread). The
// reader is not owned and must outlive the view. Display views take no mouse input and
// never invalidate themselves: the editor repaints them all when a parameter changes.
//
// The picture is kept (ui::KeptPicture) and copied back on a repaint while every value it
// read when last drawn, its size and the scale are unchanged; whatever a subclass reads
// through norm and plain while drawing is what decides.
class DisplayView : public ui::CView {
 public:
  DisplayView(const ui::CRect& size, const ParamReader* reader) : CView(size), reader_(reader) {
    setMouseEnabled(false);
  }

  const ParamReader* reader() const { return reader_; }

  // Copies the kept picture, drawing it afresh first when it is stale.
  void draw(ui::CDrawContext* context) final;
  // Draws the picture straight into context, as every copy shows it.
  void drawDirect(ui::CDrawContext* context);
  // Whether the next draw copies without drawing (nothing it read has changed since).
  bool isPictureCurrent() const;
  // Off: draw draws directly every time (what the kept picture is compared with).
  void setPictureKept(bool kept) { picture_.setKeeping(kept); }

 protected:
  // The picture itself.
  virtual void drawPicture(ui::CDrawContext* context) = 0;
  double norm(int32_t id) const { return logged(id, false, reader_->normalized(id)); }
  double plain(int32_t id) const { return logged(id, true, reader_->plain(id)); }
  // Whether the plain value lies above threshold. Only the answer is remembered, so a value
  // moving on the same side leaves the picture current.
  bool plainAbove(int32_t id, double threshold) const;

 private:
  struct Read {
    int32_t id;
    bool plain;
    double value;
    bool above = false;   // a read of plainAbove: value holds the threshold
    bool answer = false;  // what plainAbove answered
  };
  double logged(int32_t id, bool isPlain, double value) const;

  const ParamReader* reader_;
  mutable std::vector<Read> reads_;  // what the picture read while it was last drawn
  mutable bool logging_ = false;
  ui::KeptPicture picture_;
};

}  // namespace Tindral
