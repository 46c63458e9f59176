// Writing and reading the tuning part of the component state.
#include "plugin/tuning_state.h"

#include <string>

#include "base/source/fstreamer.h"

namespace Tindral {

using namespace Steinberg;

namespace {

constexpr int32 kTag = 0x4E555454;  // the bytes "TTUN" read as a little-endian int32
constexpr int32 kVersion = 1;
constexpr uint32 kMaxNameBytes = 1024;

bool writeText(IBStreamer& streamer, const std::string& text) {
  const auto length = static_cast<int32>(text.size());
  return streamer.writeInt32(length) && (length == 0 || streamer.writeRaw(text.data(), length) == length);
}

bool readText(IBStreamer& streamer, uint32 limit, std::string& text) {
  int32 length = 0;
  if (!streamer.readInt32(length) || static_cast<uint32>(length) > limit) return false;
  text.assign(static_cast<size_t>(length), '\0');
  return length == 0 || streamer.readRaw(text.data(), length) == length;
}

}  // namespace

bool writeTuningState(IBStream* stream, const TuningSource& tuning) {
  if (tuning.isStandard()) return true;
  IBStreamer streamer(stream, kLittleEndian);
  return streamer.writeInt32(kTag) && streamer.writeInt32(kVersion) && writeText(streamer, tuning.name) &&
         writeText(streamer, tuning.scaleText) && writeText(streamer, tuning.mapText);
}

TuningStateRead readTuningState(IBStream* stream, TuningSource& out) {
  IBStreamer streamer(stream, kLittleEndian);
  int32 tag = 0;
  int32 version = 0;
  // Anything but this part after the entries is not ours to read.
  if (!streamer.readInt32(tag) || tag != kTag) return TuningStateRead::Absent;
  if (!streamer.readInt32(version)) return TuningStateRead::Damaged;
  if (version != kVersion) return TuningStateRead::Absent;  // a later layout: not readable here
  TuningSource read;
  if (!readText(streamer, kMaxNameBytes, read.name) ||
      !readText(streamer, static_cast<uint32>(kMaxTuningFileBytes), read.scaleText) ||
      !readText(streamer, static_cast<uint32>(kMaxTuningFileBytes), read.mapText)) {
    return TuningStateRead::Damaged;
  }
  out = std::move(read);
  return TuningStateRead::Read;
}

}  // namespace Tindral
