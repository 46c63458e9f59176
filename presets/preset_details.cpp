// Reading, cleaning and writing the author, comment and tags lines of a preset file.
#include "presets/preset_details.h"

#include <algorithm>

#include "model/utf8.h"

namespace Tindral {

namespace {

constexpr std::string_view kAuthorKey = "author=";
constexpr std::string_view kCommentKey = "comment=";
constexpr std::string_view kTagsKey = "tags=";

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string cleanDetailText(std::string_view text) {
  std::string cleaned;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    // C0 and C1 controls (line breaks, tabs, escapes) have no place in a one-line field.
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) continue;
    std::string encoded = utf8::encode(c);
    // Stops before the first character that does not fit whole, so the limit never cuts a UTF-8
    // sequence. Leading spaces count towards it, as trimming comes after.
    if (cleaned.size() + encoded.size() > kMaxDetailBytes) break;
    cleaned += encoded;
  }
  const size_t first = cleaned.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  cleaned.erase(0, first);
  // A character other than a space is known to exist here, so the search cannot fail.
  cleaned.erase(cleaned.find_last_not_of(' ') + 1);
  return cleaned;
}

// Keeps the first of equal tags, in the order met: "pad, ,warm,pad" gives "pad" and "warm". The
// byte limit holds for each tag, not for the list.
std::vector<std::string> splitTags(std::string_view text) {
  std::vector<std::string> tags;
  while (true) {
    const size_t comma = text.find(',');
    std::string tag = cleanDetailText(text.substr(0, comma));
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end())
      tags.push_back(std::move(tag));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return tags;
}

std::string joinTags(const std::vector<std::string>& tags) {
  std::string joined;
  for (const std::string& tag : tags) {
    if (!joined.empty()) joined += ", ";
    joined += tag;
  }
  return joined;
}

// A key counts only at the very start of a line, and a later line with the same key replaces the
// earlier one.
PresetDetails readPresetDetails(std::string_view text) {
  PresetDetails details;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (startsWith(line, kAuthorKey))
      details.author = cleanDetailText(line.substr(kAuthorKey.size()));
    else if (startsWith(line, kCommentKey))
      details.comment = cleanDetailText(line.substr(kCommentKey.size()));
    else if (startsWith(line, kTagsKey))
      details.tags = splitTags(line.substr(kTagsKey.size()));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return details;
}

std::string withPresetDetails(std::string_view presetText, const PresetDetails& details) {
  std::string lines;
  const std::string author = cleanDetailText(details.author);
  const std::string comment = cleanDetailText(details.comment);
  // Joining before splitting breaks up a tag that itself holds a comma: "warm,pad" becomes two
  // tags, as readPresetDetails would read them back. The split also trims and drops repeats.
  const std::string tags = joinTags(splitTags(joinTags(details.tags)));
  if (!author.empty()) lines.append(kAuthorKey).append(author).append("\n");
  if (!comment.empty()) lines.append(kCommentKey).append(comment).append("\n");
  if (!tags.empty()) lines.append(kTagsKey).append(tags).append("\n");

  // After the name line when there is one, else after the header.
  size_t at = presetText.find("\nname=");
  // The match starts at the line break before the name, so the search for that line's end begins
  // one further on. In "H\nname=X\nv=1" at goes from 1 to 8, and the lines go in at 9, before
  // "v=1".
  at = at == std::string_view::npos ? presetText.find('\n') : presetText.find('\n', at + 1);
  std::string text(presetText);
  // The name line or header is the last line and has no line break; without one added, the first
  // detail would run on from it.
  if (at == std::string_view::npos) {
    if (!text.empty()) text += '\n';
    return text + lines;
  }
  text.insert(at + 1, lines);
  return text;
}

}  // namespace Tindral
