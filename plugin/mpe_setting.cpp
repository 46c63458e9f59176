// The MPE setting's message and state part.
#include "plugin/mpe_setting.h"

#include <cmath>
#include <cstring>

#include "base/source/fstreamer.h"
#include "pluginterfaces/vst/ivstattributes.h"

namespace Tindral {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
constexpr int32 kTag = 0x45504D54;  // the bytes "TMPE" read as a little-endian int32
// The reader accepts this number alone, so after raising it, states saved with 1 read as having no
// part.
constexpr int32 kVersion = 1;

// Shared by both readers. The bounds themselves pass: 0 and 96 are taken, 96.5 is not.
bool usableRange(double range) {
  return range >= 0.0 && range <= MpeSetting::kMaxPerNoteBendRange;  // NaN fails
}
}  // namespace

bool writeMpeMessage(IMessage* message, const MpeSetting& setting) {
  if (message == nullptr) return false;
  message->setMessageID(kMpeMessageId);
  IAttributeList* attributes = message->getAttributes();
  return attributes != nullptr && attributes->setInt("on", setting.on ? 1 : 0) == kResultOk &&
         attributes->setFloat("range", setting.perNoteBendRange) == kResultOk;
}

bool readMpeMessage(IMessage* message, MpeSetting& out) {
  if (message == nullptr) return false;
  const char* id = message->getMessageID();
  if (id == nullptr || std::strcmp(id, kMpeMessageId) != 0) return false;
  IAttributeList* attributes = message->getAttributes();
  int64 on = 0;
  double range = 0.0;
  // Both values land in locals first, so a failure at either attribute leaves `out` as it was.
  if (attributes == nullptr || attributes->getInt("on", on) != kResultOk ||
      attributes->getFloat("range", range) != kResultOk || !usableRange(range)) {
    return false;
  }
  out = MpeSetting{on != 0, range};
  return true;
}

bool writeMpeState(IBStream* stream, const MpeSetting& setting) {
  // Writing nothing counts as success, so a saved default later makes readMpeState return false.
  if (setting.isDefault()) return true;
  IBStreamer streamer(stream, kLittleEndian);
  // The order must match readMpeState: 4 + 4 + 4 + 8 = 20 bytes. A failed write ends the chain but
  // leaves the earlier fields in the stream.
  return streamer.writeInt32(kTag) && streamer.writeInt32(kVersion) &&
         streamer.writeInt32(setting.on ? 1 : 0) && streamer.writeDouble(setting.perNoteBendRange);
}

bool readMpeState(IBStream* stream, MpeSetting& out) {
  if (stream == nullptr) return false;
  int64 start = 0;
  // Taken before the first read; a stream that cannot tell its position could not be rewound, so
  // it is left unread.
  if (stream->tell(&start) != kResultOk) return false;
  IBStreamer streamer(stream, kLittleEndian);
  int32 tag = 0;
  int32 version = 0;
  int32 on = 0;
  double range = 0.0;
  if (streamer.readInt32(tag) && tag == kTag && streamer.readInt32(version) && version == kVersion &&
      streamer.readInt32(on) && streamer.readDouble(range) && usableRange(range)) {
    out = MpeSetting{on != 0, range};
    return true;
  }
  // A foreign tag has already used up 4 bytes; going back lets the caller read them as something
  // else.
  stream->seek(start, IBStream::kIBSeekSet, nullptr);
  return false;
}

}  // namespace Tindral
