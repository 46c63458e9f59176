// A colour gradient: colour stops at offsets 0..1, filled by a draw context along a line.
#pragma once

#include "ui/color.h"
#include "ui/shared_pointer.h"

#include <vector>

namespace Tindral::ui {

class CGradient : public ReferenceCounted {
 public:
  struct ColorStop {
    double offset = 0;
    CColor color;
  };

  // Two stops: c0 at offset start0 and c1 at offset start1.
  static SharedPointer<CGradient> create(double start0, double start1, const CColor& c0, const CColor& c1);

  CGradient() = default;

  // Offsets are clamped to 0..1; stops stay ordered by offset, a stop at an offset already
  // present going after the ones there (a sharp change of colour).
  void addColorStop(double offset, const CColor& color);
  const std::vector<ColorStop>& getColorStops() const { return stops_; }

 private:
  std::vector<ColorStop> stops_;
};

}  // namespace Tindral::ui
