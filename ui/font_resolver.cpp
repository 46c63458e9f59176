// Font family resolution through fontconfig, remembered per family.
#include "ui/font_resolver.h"

#include <fontconfig/fontconfig.h>

namespace Tindral::ui {

// Checks a requested family against the font fontconfig matches to it, then caches either the
// requested name or the fallback under that request.
FontResolver& FontResolver::instance() {
  static FontResolver resolver;
  return resolver;
}

bool FontResolver::isInstalled(const std::string& family) {
  if (family.empty() || !FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // fontconfig returns its closest font even when the family is absent, so a match alone proves
  // nothing; the name comparison decides.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  if (match) {
    // A font may carry several family names (e.g. "DejaVu Sans" and "DejaVu Sans Condensed").
    FcChar8* name = nullptr;
    for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      found = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    // name points into match, so this must follow the loop.
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

const std::string& FontResolver::resolve(const std::string& family) {
  // Held during the fontconfig query too, so simultaneous first requests for one family trigger a
  // single lookup.
  std::lock_guard lock(mutex_);
  auto it = resolved_.find(family);
  if (it == resolved_.end())
    it = resolved_.emplace(family, isInstalled(family) ? family : std::string(kFallbackFamily)).first;
  // Later map insertions leave existing nodes in place, so the reference outlasts the lock.
  return it->second;
}

}  // namespace Tindral::ui
