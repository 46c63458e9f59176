// The ALSA playback devices a user may choose from, by the names ALSA gives them.
#pragma once

#include <string>
#include <vector>

namespace Tindral::platform {

// "default" first, then every PCM that ALSA's configuration announces for playback (the
// cards' devices such as "hw:CARD=PCH,DEV=0", the system's "null", the user's own devices
// unless their hint hides them), each once, in ALSA's order. Reads the configuration, so it
// may take a few milliseconds: the program's thread, never the audio thread.
std::vector<std::string> alsaPlaybackDevices();

}  // namespace Tindral::platform
