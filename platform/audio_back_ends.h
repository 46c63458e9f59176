// The sound back ends this build has, and what each can do: one row per back end, the
// first being the default. The program makes its output from a row; a settings choice or
// a fallback (a server that is not running) picks another row by name.
#pragma once

#include "platform/audio_output.h"

#include <memory>
#include <span>
#include <string_view>

namespace Tindral::platform {

struct AudioBackEnd {
  const char* name = "";  // as settings and messages name it
  // render runs on a thread the back end starts (else on the sound server's thread).
  bool ownThread = false;
  // Without a device it keeps trying (and says "no sound device found (retrying)").
  bool retriesWithoutDevice = false;
  // After a device fails while playing, it opens the current default device at once.
  bool reopensAfterFailure = false;
  // It writes the device's own sample format (float, or 32-, 24- or 16-bit integer);
  // otherwise it hands float blocks on as they are.
  bool convertsFormat = false;
  // Makes a stopped output; null when the back end cannot run on this system.
  std::unique_ptr<AudioOutput> (*create)() = nullptr;
};

std::span<const AudioBackEnd> audioBackEnds();
const AudioBackEnd& defaultAudioBackEnd();
// The row named `name`, or null.
const AudioBackEnd* findAudioBackEnd(std::string_view name);

}  // namespace Tindral::platform
