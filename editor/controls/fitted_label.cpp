// Wrapping and middle-shortening of the play panel's texts.
#include "editor/controls/fitted_label.h"

#include <algorithm>
#include <cmath>

#include "model/utf8.h"

namespace Tindral {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";
constexpr const char* kPartSeparator = "\xC2\xB7";  // the status line's middle dot
constexpr ui::CCoord kInkMargin = 2;

// Byte offsets of the starts of the characters of text, and its end.
std::vector<size_t> characterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    utf8::decode(text, i);
  }
  starts.push_back(text.size());
  return starts;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Drops a part separator that a break left at a line's start or end.
std::string withoutLoneSeparator(std::string line) {
  line = trimmed(line);
  const std::string dot = kPartSeparator;
  if (line.starts_with(dot + " ") || line == dot) line = trimmed(line.substr(dot.size()));
  if (line.ends_with(" " + dot)) line = trimmed(line.substr(0, line.size() - dot.size()));
  return line;
}

// The longest start of text that fits width, broken between the parts of a status line or
// after a space where it can be; at least one character.
size_t fittingPrefix(ui::CDrawContext& context, const std::string& text, ui::CCoord width) {
  const std::vector<size_t> starts = characterStarts(text);
  size_t low = 1, high = starts.size() - 1;  // in characters
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (context.getStringWidth(text.substr(0, starts[mid])) <= width)
      low = mid;
    else
      high = mid - 1;
  }
  const size_t bytes = starts[low];
  if (bytes >= text.size()) return bytes;
  // Between the parts of a status line first, then between words.
  const size_t part = text.rfind(std::string(" ") + kPartSeparator + " ", bytes);
  if (part != std::string::npos && part > 0) return part;
  const size_t space = text.rfind(' ', bytes);
  return space != std::string::npos && space > 0 ? space + 1 : bytes;
}

// text shortened in its middle with "…" until it fits width.
std::string shortenedInTheMiddle(ui::CDrawContext& context, const std::string& text, ui::CCoord width) {
  if (context.getStringWidth(text) <= width) return text;
  const std::vector<size_t> starts = characterStarts(text);
  const size_t count = starts.size() - 1;
  // Keep k characters: the first ceil(k/2) and the last floor(k/2). The most that fit.
  size_t low = 0, high = count;
  auto shortened = [&](size_t keep) {
    const size_t head = (keep + 1) / 2, tail = keep / 2;
    return text.substr(0, starts[head]) + kEllipsis + text.substr(starts[count - tail]);
  };
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (context.getStringWidth(shortened(mid)) <= width)
      low = mid;
    else
      high = mid - 1;
  }
  return shortened(low);
}

}  // namespace

std::vector<std::string> fitTextLines(ui::CDrawContext& context, const std::string& text, ui::CCoord width,
                                      int maxLines) {
  maxLines = std::max(maxLines, 1);
  std::vector<std::string> lines;
  std::string rest = utf8::repaired(text);
  while (!rest.empty()) {
    if (static_cast<int>(lines.size()) == maxLines - 1 || context.getStringWidth(rest) <= width) {
      lines.push_back(shortenedInTheMiddle(context, withoutLoneSeparator(rest), width));
      break;
    }
    const size_t cut = fittingPrefix(context, rest, width);
    std::string line = withoutLoneSeparator(rest.substr(0, cut));
    rest = withoutLoneSeparator(rest.substr(cut));
    if (!line.empty()) lines.push_back(shortenedInTheMiddle(context, line, width));
  }
  return lines;
}

int FittedLabel::maxLines() const {
  if (!(lineHeight_ > 0)) return 1;
  return std::max(1, static_cast<int>(std::floor(getTextRect().getHeight() / lineHeight_ + 1e-9)));
}

void FittedLabel::draw(ui::CDrawContext* context) {
  drawBack(context);
  if (!getText().empty()) {
    context->setDrawMode(ui::kAntiAliasing | ui::kNonIntegralMode);
    context->setFont(getFont());
    context->setFontColor(getFontColor());
    const ui::CRect box = getTextRect();
    const std::vector<std::string> lines = fitTextLines(*context, getText(), box.getWidth(), maxLines());
    for (size_t i = 0; i < lines.size(); ++i) {
      // Each line is centred on its own band; the band drawn in reaches a little beyond it
      // so that no accent or descender is clipped.
      const ui::CCoord top = box.top + lineHeight_ * static_cast<ui::CCoord>(i);
      context->drawString(lines[i],
                          ui::CRect(box.left, top - kInkMargin, box.right, top + lineHeight_ + kInkMargin),
                          getHoriAlign());
    }
  }
  setDirty(false);
}

}  // namespace Tindral
