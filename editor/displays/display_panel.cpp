// The common background of the display views.
#include "editor/displays/display_panel.h"

#include "editor/palette.h"

namespace Tindral {

// Draws the panel behind the displays and decides when a display's kept picture must be redrawn.
// While drawPicture runs, the parameter reads that go through logged or plainAbove are recorded;
// the next draw compares those records with the reader's present values and drops the picture if
// one differs.
void drawPanel(ui::CDrawContext* context, const ui::CRect& rect, int32_t columns, int32_t rows) {
  auto outline = context->createGraphicsPath();
  outline->addRoundRect(rect, 4);
  context->setFillColor(palette::kPanel);
  context->drawGraphicsPath(outline, ui::CDrawContext::kPathFilled);

  context->setLineWidth(1);
  context->setFrameColor(palette::kGrid);
  const ui::CCoord w = rect.getWidth();
  const ui::CCoord h = rect.getHeight();
  // Starts at 1 because the outline already marks the edges: 8 columns give 7 lines.
  for (int32_t i = 1; i < columns; ++i) {
    const ui::CCoord x = rect.left + w * i / columns;
    context->drawLine(ui::CPoint(x, rect.top + 2), ui::CPoint(x, rect.bottom - 2));
  }
  for (int32_t i = 1; i < rows; ++i) {
    const ui::CCoord y = rect.top + h * i / rows;
    context->drawLine(ui::CPoint(rect.left + 2, y), ui::CPoint(rect.right - 2, y));
  }

  // The outline comes last, over the ends of the grid.
  context->setFrameColor(palette::kLine);
  context->drawGraphicsPath(outline, ui::CDrawContext::kPathStroked);
}

double DisplayView::logged(int32_t id, bool isPlain, double value) const {
  if (!logging_) return value;
  // One record per parameter and form is enough; plain and normalized reads of the same id are
  // kept apart.
  for (const Read& read : reads_)
    if (read.id == id && read.plain == isPlain && !read.above) return value;
  reads_.push_back({id, isPlain, value});
  return value;
}

// Records which side of the threshold the value is on, not the value itself. With a threshold of
// 0, a move from 0.2 to 0.7 keeps the picture, while a move to 0 drops it.
bool DisplayView::plainAbove(int32_t id, double threshold) const {
  const bool answer = reader_->plain(id) > threshold;
  if (!logging_) return answer;
  for (const Read& read : reads_)
    if (read.id == id && read.above && read.value == threshold) return answer;
  reads_.push_back({id, true, threshold, true, answer});
  return answer;
}

bool DisplayView::isPictureCurrent() const {
  if (!picture_.isKept()) return false;
  for (const Read& read : reads_) {
    if (read.above) {
      if ((reader_->plain(read.id) > read.value) != read.answer) return false;
      continue;
    }
    const double now = read.plain ? reader_->plain(read.id) : reader_->normalized(read.id);
    // Exact: any change, however small, may move a pixel.
    if (now != read.value) return false;
  }
  return true;
}

void DisplayView::draw(ui::CDrawContext* context) {
  if (!isPictureCurrent()) picture_.invalidate();
  picture_.paint(context, getViewSize(), [this](ui::CDrawContext* c) { drawDirect(c); });
  setDirty(false);
}

void DisplayView::drawDirect(ui::CDrawContext* context) {
  // Starts afresh, because a picture may read other parameters than the last one did.
  reads_.clear();
  logging_ = true;
  drawPicture(context);
  logging_ = false;
}

}  // namespace Tindral
