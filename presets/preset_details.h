// What a preset says about itself beyond its sound: who made it, a comment and tags. They are
// optional "author=", "comment=" and "tags=" lines after the name line of a preset file;
// the sound reader (model/preset_format.h) skips them, as it skips every key that is not a
// parameter number. Pure text work, no files: any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tindral {

struct PresetDetails {
  std::string author;
  std::string comment;
  std::vector<std::string> tags;
};

// Longest author, comment or tag list kept; longer text is cut at a character boundary.
inline constexpr size_t kMaxDetailBytes = 200;

// The details of a preset file's text; lines without them leave the fields empty. A later
// line wins over an earlier one. Lines may end in LF or CR LF.
PresetDetails readPresetDetails(std::string_view text);

// Text as a detail line may hold it: valid UTF-8 (ill-formed bytes replaced), no control
// characters (a line break would end the line), blanks trimmed at both ends, at most
// kMaxDetailBytes.
std::string cleanDetailText(std::string_view text);

// Comma-separated tags, each cleaned; empty ones and repeats are dropped.
std::vector<std::string> splitTags(std::string_view text);
// The tags as the user types them: "a, b".
std::string joinTags(const std::vector<std::string>& tags);

// The preset text with the detail lines (only the non-empty ones) inserted after its name
// line (or after its first line when it has none), every line ending in "\n".
std::string withPresetDetails(std::string_view presetText, const PresetDetails& details);

}  // namespace Tindral
