// UTF-8 to UTF-16 conversion.
#include "sdk/utf16.h"

#include "model/utf8.h"

#include <cstring>
#include <string_view>

namespace Tindral::sdk {

void utf8ToUtf16(const char* text, Steinberg::int32 textSize, Steinberg::char16* out,
                 Steinberg::int32 capacity) {
  if (out == nullptr || capacity <= 0) return;
  // The field ends at its terminator or after textSize bytes, whichever comes first.
  const size_t bytes = text != nullptr && textSize > 0 ? strnlen(text, static_cast<size_t>(textSize)) : 0;
  const std::string_view s(text != nullptr ? text : "", bytes);
  Steinberg::int32 n = 0;
  for (size_t i = 0; i < s.size();) {
    const char32_t cp = utf8::decode(s, i);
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
