// Case folding, the browser's filters and the search over the entries.
#include "presets/preset_search.h"

#include <algorithm>

#include "model/utf8.h"

namespace Tindral {

namespace {

// Folds entry texts and queries with the same mapping, so that find can match words by plain byte
// search. PresetSearch keeps one folded text per entry, paired with the entries by index alone.
// setEntries therefore has to run again whenever the list changes, before find is given the new
// list; entries past the prepared texts are folded on the spot.
char32_t lowerOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  // 0xC9 becomes 0xE9. Adding 0x20 to 0xD7 would give 0xF7, the division sign.
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // Latin-1, not the multiplication sign
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs upper and lower case neighbours, even or odd first by range.
    if (c == 0x178) return 0xFF;
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // The parity rule below would wrongly turn 0x130 into 0x131 and 0x138 into 0x139.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // 0x100 is even and becomes 0x101; in an odd-first range 0x139 becomes 0x13A, while 0x13A
    // stays.
    return (c % 2 == (oddUpper ? 1u : 0u)) ? c + 1 : c;
  }
  // 0x3A2 is unassigned; shifting it would give 0x3C2, the final sigma.
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

}  // namespace

std::string foldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {  // the common case, without decoding
      folded.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : static_cast<char>(byte));
      ++i;
      continue;
    }
    // decode moves i past the character it read, which is what advances the loop here.
    utf8::append(folded, lowerOf(utf8::decode(text, i)));
  }
  return folded;
}

std::string searchTextOf(const PresetEntry& entry) {
  // Fields apart by line feeds, which no search word holds, so no word spans two fields.
  std::string text = entry.name + '\n' + entry.category + '\n' + entry.author;
  for (const std::string& tag : entry.tags) text.append("\n").append(tag);
  return foldCase(text);
}

std::vector<PresetFilter> presetFilters() {
  std::vector<PresetFilter> filters{{PresetFilter::Kind::All, {}, "All"}};
  for (const PresetEntry& entry : factoryPresetEntries()) {
    bool known = false;
    for (const PresetFilter& f : filters) known = known || f.category == entry.category;
    if (!known) filters.push_back({PresetFilter::Kind::Category, entry.category, entry.category});
  }
  filters.push_back({PresetFilter::Kind::Category, kUserPresetCategory, kUserPresetCategory});
  filters.push_back({PresetFilter::Kind::Favourites, {}, "Favourites"});
  return filters;
}

void PresetSearch::setEntries(const std::vector<PresetEntry>& entries) {
  texts_.clear();
  texts_.reserve(entries.size());
  for (const PresetEntry& entry : entries) texts_.push_back(searchTextOf(entry));
}

std::vector<int32_t> PresetSearch::find(const std::vector<PresetEntry>& entries, std::string_view query,
                                        const PresetFilter& filter, const IsFavourite& isFavourite) const {
  std::vector<std::string> words;
  const std::string folded = foldCase(query);
  for (size_t at = 0; at < folded.size();) {
    // A missing blank gives npos, which min turns into the end of the text. For "warm  pad" the
    // ends are 4, 5 and 9; the empty piece at 5 is skipped.
    const size_t end = std::min(folded.find(' ', at), folded.size());
    if (end > at) words.push_back(folded.substr(at, end - at));
    at = end + 1;
  }
  std::vector<int32_t> found;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PresetEntry& entry = entries[i];
    if (filter.kind == PresetFilter::Kind::Category && entry.category != filter.category) continue;
    // Calling an empty std::function would throw, so without a callback this filter leaves
    // nothing.
    if (filter.kind == PresetFilter::Kind::Favourites && !(isFavourite && isFavourite(entry))) continue;
    std::string own;
    // own is declared outside the expression so that the reference stays valid through the word
    // loop.
    const std::string& text = i < texts_.size() ? texts_[i] : (own = searchTextOf(entry));
    bool all = true;
    // A query without words leaves all true, so the filter alone decides.
    for (const std::string& word : words) all = all && text.find(word) != std::string::npos;
    if (all) found.push_back(static_cast<int32_t>(i));
  }
  return found;
}

}  // namespace Tindral
