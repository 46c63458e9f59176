// UTF-8 to UTF-16 conversion.
#include "sdk/utf16.h"

#include <cstdint>

namespace Tindral::sdk {

namespace {

// Decodes one code point at `p` (before `end`) and advances it; malformed or cut input
// yields U+FFFD and consumes one byte.
uint32_t decode(const unsigned char*& p, const unsigned char* end) {
  const uint32_t lead = *p++;
  if (lead < 0x80) return lead;
  int extra = 0;
  uint32_t cp = 0;
  uint32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0xFFFD;
  }
  const unsigned char* q = p;
  if (end - q < extra) return 0xFFFD;
  for (int i = 0; i < extra; ++i, ++q) {
    if ((*q & 0xC0) != 0x80) return 0xFFFD;  // also stops at the terminator
    cp = (cp << 6) | (*q & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  p = q;
  return cp;
}

}  // namespace

void utf8ToUtf16(const char* text, Steinberg::int32 textSize, Steinberg::char16* out,
                 Steinberg::int32 capacity) {
  if (out == nullptr || capacity <= 0) return;
  Steinberg::int32 n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = text != nullptr && textSize > 0 ? p + textSize : p;
  while (p != end && *p != 0) {
    const uint32_t cp = decode(p, end);
    if (cp < 0x10000) {
      if (n + 1 >= capacity) break;
      out[n++] = static_cast<Steinberg::char16>(cp);
    } else {
      if (n + 2 >= capacity) break;
      out[n++] = static_cast<Steinberg::char16>(0xD800 + ((cp - 0x10000) >> 10));
      out[n++] = static_cast<Steinberg::char16>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  out[n] = 0;
}

}  // namespace Tindral::sdk
