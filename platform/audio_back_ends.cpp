// The table of sound back ends.
#include "platform/audio_back_ends.h"

#include "platform/alsa_audio_output.h"
#include "platform/jack_audio_output.h"

namespace Tindral::platform {

namespace {

// One constant table answers all three lookups below: the whole list, its first row, or a row by
// name. Each row's create captures nothing, so it fits a plain function pointer, and no output is
// built until a caller invokes it.
const AudioBackEnd kBackEnds[] = {
    {
        .name = "alsa",
        .ownThread = true,
        .retriesWithoutDevice = true,
        .reopensAfterFailure = true,
        .convertsFormat = true,
        .create = []() -> std::unique_ptr<AudioOutput> { return std::make_unique<AlsaAudioOutput>(); },
    },
    {
        .name = "jack",
        .ownThread = false,
        .retriesWithoutDevice = true,
        .reopensAfterFailure = true,
        .convertsFormat = false,
        .create = []() -> std::unique_ptr<AudioOutput> { return std::make_unique<JackAudioOutput>(); },
    },
};

}  // namespace

std::span<const AudioBackEnd> audioBackEnds() {
  return kBackEnds;
}

const AudioBackEnd& defaultAudioBackEnd() {
  // Moving another row to the front changes the default.
  return kBackEnds[0];
}

const AudioBackEnd* findAudioBackEnd(std::string_view name) {
  // The match is exact and case-sensitive: "jack" gives the second row, "JACK" gives null. The
  // pointer refers to static storage, so callers never free it.
  for (const AudioBackEnd& backEnd : kBackEnds)
    if (name == backEnd.name) return &backEnd;
  return nullptr;
}

}  // namespace Tindral::platform
