// Finding presets: which entries a typed search and a filter (a category, "My presets",
// the favourites) leave, in list order. Matching ignores case (letters of Latin, Greek and
// Cyrillic scripts) and looks at the name, the category, the author and the tags; every
// blank-separated word of the search must be found somewhere in them. Pure work over the
// entries: any thread, no files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "presets/preset_library.h"

namespace Tindral {

// The text with its upper-case letters lowered (the simple case mapping of the scripts
// above; other characters as they are); ill-formed UTF-8 reads as U+FFFD.
std::string foldCase(std::string_view text);

// The folded text a search looks through for one entry.
std::string searchTextOf(const PresetEntry& entry);

// A filter of the browser: every entry, the entries of one category (a factory category, or
// "My presets"), or the favourites.
struct PresetFilter {
  enum class Kind { All, Category, Favourites };
  Kind kind = Kind::All;
  std::string category;  // for Kind::Category
  std::string label;     // what its button says
};

// All, the factory categories in the order they first appear, "My presets", "Favourites".
std::vector<PresetFilter> presetFilters();

class PresetSearch {
 public:
  using IsFavourite = std::function<bool(const PresetEntry&)>;

  // Prepares the folded texts of the entries (once per rescan, not per key typed).
  void setEntries(const std::vector<PresetEntry>& entries);
  // The indices of the entries the query and the filter leave, in list order.
  std::vector<int32_t> find(const std::vector<PresetEntry>& entries, std::string_view query,
                            const PresetFilter& filter, const IsFavourite& isFavourite) const;

 private:
  std::vector<std::string> texts_;
};

}  // namespace Tindral
