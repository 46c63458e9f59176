// alsaPlaybackDevices: ALSA's device hints, the playback ones kept.
#include "platform/alsa_devices.h"

#include "platform/alsa_quiet.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>

namespace Tindral::platform {

std::vector<std::string> alsaPlaybackDevices() {
  silenceAlsaErrors();
  std::vector<std::string> names = {"default"};
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) != 0 || !hints) return names;
  for (void** hint = hints; *hint; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    char* direction = snd_device_name_get_hint(*hint, "IOID");
    // No direction means both ways; "Input" only records.
    const bool plays = !direction || std::string(direction) == "Output";
    if (name && plays && std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    std::free(name);
    std::free(direction);
  }
  snd_device_name_free_hint(hints);
  return names;
}

}  // namespace Tindral::platform
