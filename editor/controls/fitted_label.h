// A label whose text always fits its box: wrapped at spaces onto as many lines as the box
// holds, and shortened in the middle with "…" when even those are not enough, so the
// beginning and the end (a file's date and ".wav") both stay in sight. The play panel's
// message and status lines are such labels.
#pragma once

#include <string>
#include <vector>

#include "ui/text_label.h"

namespace Tindral {

// The lines of text as they fit into `width` in the context's current font: at most
// maxLines (at least 1), each no wider than width. Text that fits stays one line; "  ·  "
// between the parts of a status line is dropped where a line breaks at it.
std::vector<std::string> fitTextLines(ui::CDrawContext& context, const std::string& text, ui::CCoord width,
                                      int maxLines);

class FittedLabel : public ui::CTextLabel {
 public:
  // lineHeight: the distance from one line to the next; the box holds as many lines as fit
  // its height (at least one). Lines start at the top of the box.
  FittedLabel(const ui::CRect& size, ui::CCoord lineHeight) : CTextLabel(size), lineHeight_(lineHeight) {}

  int maxLines() const;
  void draw(ui::CDrawContext* context) override;
  ui::CView* newCopy() const override { return new FittedLabel(*this); }

 private:
  ui::CCoord lineHeight_;
};

}  // namespace Tindral
