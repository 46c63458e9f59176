// The SDK's UTF-16 string fields as std::string and back, for tests that compare the texts
// a plug-in reports or type a text into it. Test texts are plain ASCII.
#pragma once

#include <string>

#include "pluginterfaces/vst/vsttypes.h"

namespace Tindral::test {

inline std::string narrow(const Steinberg::Vst::TChar* text) {
  std::string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// Cut to the 127 characters a String128 holds, then terminated.
inline void widen(const std::string& text, Steinberg::Vst::String128 out) {
  size_t i = 0;
  for (; i < text.size() && i < 127; ++i)
    out[i] = static_cast<Steinberg::Vst::TChar>(static_cast<unsigned char>(text[i]));
  out[i] = 0;
}

}  // namespace Tindral::test
