// The .scl and .kbm readers. Both texts are lines; a line whose first non-blank character
// is '!' is a comment wherever it stands. Every value is the first word of its line, and
// the rest of the line is a label that is not read.
#include "model/scala_files.h"

#include <cmath>
#include <cstdlib>

#include "model/c_number.h"

namespace Tindral {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The first word of a trimmed line.
std::string_view firstWord(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && !isBlank(line[end])) ++end;
  return line.substr(0, end);
}

// A word as a message shows it: at most 24 characters, anything but printable ASCII as '?'.
std::string shown(std::string_view word) {
  std::string out = "\"";
  for (size_t i = 0; i < word.size() && i < 24; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (word.size() > 24) out += "...";
  return out + "\"";
}

std::string atLine(int32_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// The lines of a text that are not comments, trimmed, with their numbers (from 1).
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  // The next line that is not a comment; false at the end of the text.
  bool next(std::string_view& line) {
    while (position_ < text_.size()) {
      const size_t end = text_.find('\n', position_);
      const size_t stop = end == std::string_view::npos ? text_.size() : end;
      line = trimmed(text_.substr(position_, stop - position_));
      ++number_;
      position_ = end == std::string_view::npos ? text_.size() : end + 1;
      if (!line.empty() && line.front() == '!') continue;
      return true;
    }
    return false;
  }
  int32_t number() const { return number_; }

 private:
  std::string_view text_;
  size_t position_ = 0;
  int32_t number_ = 0;
};

// Digits only, at most `maxDigits` of them (leading zeros included).
bool allDigits(std::string_view s, size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return false;
  for (char c : s) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// A decimal number of the form [sign]digits[.digits] (or .digits, digits.), at most 40
// characters; no exponent, no hex, no inf or nan.
bool readDecimal(std::string_view s, double& value) {
  if (s.empty() || s.size() > 40) return false;
  size_t i = s.front() == '-' || s.front() == '+' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (isDigit(s[i])) {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  const std::string copy(s);  // cStrtod reads up to a NUL
  value = cStrtod(copy.c_str(), nullptr);
  return std::isfinite(value);
}

// A whole number with an optional sign, within +-limit.
bool readInteger(std::string_view s, int64_t limit, int64_t& value) {
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  if (!allDigits(s, 12)) return false;
  int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  if (v > limit) return false;
  value = negative ? -v : v;
  return true;
}

// Beyond this many cents (about 800 octaves) a pitch means nothing audible.
constexpr double kMaxCents = 1.0e6;

// One pitch of a scale in cents, or a reason why the word is none.
bool readPitch(std::string_view word, double& cents, std::string& reason) {
  if (word.find('.') != std::string_view::npos) {
    if (!readDecimal(word, cents)) {
      reason = shown(word) + " is not a pitch in cents (digits with one '.', such as 701.955)";
      return false;
    }
  } else {
    const size_t slash = word.find('/');
    const std::string_view top = word.substr(0, slash);
    const std::string_view bottom = slash == std::string_view::npos ? "1" : word.substr(slash + 1);
    // 18 digits keep both numbers exact in 64 bits.
    if (!allDigits(top, 18) || !allDigits(bottom, 18)) {
      reason = shown(word) + " is not a pitch (cents have a '.', ratios are written as 3/2 or 2)";
      return false;
    }
    const double numerator = static_cast<double>(std::strtoull(std::string(top).c_str(), nullptr, 10));
    const double denominator = static_cast<double>(std::strtoull(std::string(bottom).c_str(), nullptr, 10));
    if (numerator <= 0.0 || denominator <= 0.0) {
      reason = "the ratio " + shown(word) + " is not above zero";
      return false;
    }
    cents = 1200.0 * std::log2(numerator / denominator);
  }
  if (!(std::fabs(cents) <= kMaxCents)) {
    reason = "the pitch " + shown(word) + " lies beyond a million cents";
    return false;
  }
  return true;
}

}  // namespace

bool parseScalaScale(std::string_view text, ScalaScale& out, std::string& error) {
  if (text.size() > kMaxTuningFileBytes) {
    error = "the scale is larger than " + std::to_string(kMaxTuningFileBytes) + " bytes";
    return false;
  }
  Lines lines(text);
  std::string_view line;
  if (!lines.next(line)) {
    error = "the text ends before the description line";
    return false;
  }
  ScalaScale scale;
  scale.description = std::string(line);
  if (!lines.next(line)) {
    error = "the text ends before the number of pitches";
    return false;
  }
  int64_t count = 0;
  const std::string_view countWord = firstWord(line);
  if (!allDigits(countWord, 9) || !readInteger(countWord, 1'000'000'000, count)) {
    error = atLine(lines.number(), shown(countWord) + " is not a number of pitches");
    return false;
  }
  if (count == 0) {
    error = atLine(lines.number(), "the scale has no pitches");
    return false;
  }
  if (count > kMaxScaleDegrees) {
    error =
        atLine(lines.number(), "the scale has more than " + std::to_string(kMaxScaleDegrees) + " pitches");
    return false;
  }
  scale.cents.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    if (!lines.next(line)) {
      error = "the text ends after " + std::to_string(i) + " of the " + std::to_string(count) + " pitches";
      return false;
    }
    if (line.empty()) {
      error = atLine(lines.number(), "an empty line where pitch " + std::to_string(i + 1) + " belongs");
      return false;
    }
    double cents = 0.0;
    std::string reason;
    if (!readPitch(firstWord(line), cents, reason)) {
      error = atLine(lines.number(), reason);
      return false;
    }
    scale.cents.push_back(cents);
  }
  // Every repetition of the scale starts a period higher; a period of none or less would
  // fold the keyboard onto itself or turn it upside down.
  if (!(scale.cents.back() > 0.0)) {
    error = atLine(lines.number(), "the last pitch is the period and must lie above 1/1");
    return false;
  }
  // What follows the pitches is not part of the scale.
  out = std::move(scale);
  return true;
}

bool parseKeyboardMap(std::string_view text, KeyboardMap& out, std::string& error) {
  if (text.size() > kMaxTuningFileBytes) {
    error = "the mapping is larger than " + std::to_string(kMaxTuningFileBytes) + " bytes";
    return false;
  }
  Lines lines(text);
  std::string_view line;
  KeyboardMap map;

  struct Field {
    const char* name;
    int32_t* target;
    int64_t low;
    int64_t high;
  };
  const Field before[] = {{"map size", &map.size, 0, kMaxScaleDegrees},
                          {"first note", &map.firstNote, 0, 127},
                          {"last note", &map.lastNote, 0, 127},
                          {"middle note", &map.middleNote, 0, 127},
                          {"reference note", &map.referenceNote, 0, 127}};
  const Field octave{"octave degree", &map.octaveDegree, 0, 100000};
  auto readField = [&](const Field& field) {
    if (!lines.next(line)) {
      error = std::string("the text ends before the ") + field.name;
      return false;
    }
    int64_t value = 0;
    const std::string_view word = firstWord(line);
    if (!readInteger(word, 1'000'000, value) || value < field.low || value > field.high) {
      error =
          atLine(lines.number(), shown(word) + " is not a " + field.name + " (a whole number " +
                                     std::to_string(field.low) + " to " + std::to_string(field.high) + ")");
      return false;
    }
    *field.target = static_cast<int32_t>(value);
    return true;
  };

  for (const Field& field : before) {
    if (!readField(field)) return false;
  }
  if (map.lastNote < map.firstNote) {
    error = "the last note (" + std::to_string(map.lastNote) + ") lies below the first note (" +
            std::to_string(map.firstNote) + ")";
    return false;
  }
  if (!lines.next(line)) {
    error = "the text ends before the reference frequency";
    return false;
  }
  const std::string_view frequencyWord = firstWord(line);
  if (!readDecimal(frequencyWord, map.referenceFrequency) || !(map.referenceFrequency > 0.0) ||
      map.referenceFrequency > 100000.0) {
    error = atLine(lines.number(),
                   shown(frequencyWord) + " is not a reference frequency (Hz above 0, such as 440.0)");
    return false;
  }
  if (!readField(octave)) return false;

  // The mapping: one entry per line, 'x' for a key that stays silent. Empty lines may end
  // the text but not stand between entries.
  int32_t emptyLine = 0;
  while (lines.next(line)) {
    if (line.empty()) {
      if (emptyLine == 0) emptyLine = lines.number();
      continue;
    }
    if (emptyLine != 0) {
      error = atLine(emptyLine, "an empty line between mapping entries");
      return false;
    }
    if (static_cast<int32_t>(map.degrees.size()) == map.size) {
      error =
          atLine(lines.number(), "more mapping entries than the map size (" + std::to_string(map.size) + ")");
      return false;
    }
    const std::string_view word = firstWord(line);
    int64_t degree = 0;
    if (word == "x" || word == "X") {
      map.degrees.push_back(KeyboardMap::kUnmapped);
    } else if (readInteger(word, 100000, degree) && degree >= 0) {
      map.degrees.push_back(static_cast<int32_t>(degree));
    } else {
      error = atLine(lines.number(), shown(word) + " is not a scale degree (a whole number from 0, or x)");
      return false;
    }
  }
  out = std::move(map);
  return true;
}

}  // namespace Tindral
