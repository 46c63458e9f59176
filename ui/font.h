// A font description: family name, size in points and face flags.
#pragma once

#include "ui/geometry.h"
#include "ui/shared_pointer.h"

#include <cstdint>
#include <string>

namespace Tindral::ui {

enum CTxtFace : int32_t {
  kNormalFace = 0,
  kBoldFace = 1 << 1,
  kItalicFace = 1 << 2,
};

class CFontDesc : public ReferenceCounted {
 public:
  // size in points; at scale factor 1 a point is a pixel.
  explicit CFontDesc(std::string name = "", CCoord size = 12, int32_t style = kNormalFace)
      : name_(std::move(name)), size_(size), style_(style) {}

  const std::string& getName() const { return name_; }
  CCoord getSize() const { return size_; }
  int32_t getStyle() const { return style_; }
  void setName(std::string name) { name_ = std::move(name); }
  void setSize(CCoord size) { size_ = size; }
  void setStyle(int32_t style) { style_ = style; }

  // The installed family this font is drawn with (see FontResolver).
  const std::string& getResolvedFamily() const;

 private:
  std::string name_;
  CCoord size_;
  int32_t style_;
};

}  // namespace Tindral::ui
