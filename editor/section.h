// A section header: a dot (with a halo while lit), the title and an underline with end marks.
#pragma once

#include <string>

#include "ui/view.h"

namespace Tindral {

class Section : public ui::CView {
 public:
  Section(const ui::CRect& size, std::string title, bool lit = true)
      : CView(size), title_(std::move(title)), lit_(lit) {}

  const std::string& getTitle() const { return title_; }
  void setTitle(std::string title);
  bool isLit() const { return lit_; }
  void setLit(bool lit);

  ui::CView* newCopy() const override { return new Section(*this); }
  void draw(ui::CDrawContext* context) override;

 private:
  std::string title_;
  bool lit_;
};

}  // namespace Tindral
