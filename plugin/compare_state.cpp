// The A/B block of the controller's state: little-endian int32 tag "TDAB", int32 byte
// count, then int32 shown slot, int32 1 when the other slot has a sound of its own (else 0
// and nothing more), int32 name length, the name's bytes, int32 value count and that many
// normalized doubles.
#include "plugin/compare_state.h"

#include <string>
#include <vector>

#include "public.sdk/source/common/memorystream.h"

namespace Tindral {

using namespace Steinberg;

namespace {

constexpr int32 kCompareTag = 0x42414454;  // "TDAB" in the stream's byte order
constexpr int32 kMaxNameBytes = 200;
constexpr int32 kMaxBlockBytes = 1 << 16;

}  // namespace

bool writeCompareState(IBStreamer& streamer, const CompareSlots& slots) {
  const auto& other = slots.other();
  // Untouched (A shown, B the same sound) the state stays as it was before A/B.
  if (slots.shown() == 0 && !other) return true;
  int32 bytes = 8;
  if (other) bytes += 8 + static_cast<int32>(other->name.size()) + 8 * kParamCount;
  if (!streamer.writeInt32(kCompareTag) || !streamer.writeInt32(bytes)) return false;
  if (!streamer.writeInt32(slots.shown()) || !streamer.writeInt32(other ? 1 : 0)) return false;
  if (!other) return true;
  const auto length = static_cast<int32>(other->name.size());
  if (!streamer.writeInt32(length)) return false;
  if (length != 0 && streamer.writeRaw(other->name.data(), length) != length) return false;
  if (!streamer.writeInt32(kParamCount)) return false;
  for (const double v : other->values)
    if (!streamer.writeDouble(v)) return false;
  return true;
}

void readCompareState(IBStreamer& streamer, CompareSlots& slots) {
  slots.reset();
  int32 tag = 0, bytes = 0;
  while (streamer.readInt32(tag) && streamer.readInt32(bytes)) {
    if (bytes < 0 || bytes > kMaxBlockBytes) return;
    std::vector<char> block(static_cast<size_t>(bytes));
    if (bytes != 0 && streamer.readRaw(block.data(), bytes) != bytes) return;
    if (tag != kCompareTag) continue;  // another block: not ours

    IPtr<MemoryStream> stream = owned(new MemoryStream(block.data(), bytes));
    IBStreamer in(stream, kLittleEndian);
    int32 shown = 0, hasOther = 0;
    if (!in.readInt32(shown) || !in.readInt32(hasOther)) return;
    if (hasOther != 1) {
      slots.restore(shown, std::nullopt);
      return;
    }
    CompareSlots::Sound sound;
    int32 length = 0, count = 0;
    if (!in.readInt32(length) || length < 0 || length > kMaxNameBytes) return;
    sound.name.resize(static_cast<size_t>(length));
    if (length != 0 && in.readRaw(sound.name.data(), length) != length) return;
    if (!in.readInt32(count) || count != kParamCount) return;
    for (double& v : sound.values) {
      // A value outside 0..1 (or not a number) comes from a damaged state.
      if (!in.readDouble(v) || !(v >= 0 && v <= 1)) return;
    }
    slots.restore(shown, std::move(sound));
    return;
  }
}

}  // namespace Tindral
