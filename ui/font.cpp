// Font descriptions: the installed family they are drawn with.
#include "ui/font.h"

#include "ui/font_resolver.h"

namespace Tindral::ui {

const std::string& CFontDesc::getResolvedFamily() const {
  return FontResolver::instance().resolve(name_);
}

}  // namespace Tindral::ui
