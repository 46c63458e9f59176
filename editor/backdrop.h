// The frame-wide background: a diagonal gradient, a dot grid and the darker header band.
#pragma once

#include "ui/view.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Tindral {

class Backdrop : public ui::CView {
 public:
  explicit Backdrop(const ui::CRect& size) : CView(size) {}
  // A copy draws its own picture.
  Backdrop(const Backdrop& other) : CView(other) {}
  ~Backdrop() override;

  ui::CView* newCopy() const override { return new Backdrop(*this); }
  // Copies the picture drawn once per scale factor (the editor's one bitmap: thousands of
  // dots and a full-window gradient on every repaint cost more than the rest of the
  // header); where the view does not sit on whole device pixels it draws directly.
  void draw(ui::CDrawContext* context) override;
  // The drawing itself, with the very pixels the copy shows.
  void drawDirect(ui::CDrawContext* context);

 private:
  void releasePicture();

  cairo_surface_t* picture_ = nullptr;
  double pictureScale_ = 0;
  ui::CRect pictureSize_;
};

}  // namespace Tindral
