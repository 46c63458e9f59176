// JackLibrary: the one load of libjack and the lookup of its functions.
#include "platform/jack_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace Tindral::platform {

namespace {

// libjack prints every failed connection attempt; the program says what it needs itself.
void quiet(const char*) {}

// The outcome of one load attempt: `why` is filled exactly when `ok` stays false.
struct Loaded {
  JackLibrary library;
  bool ok = false;
  std::string why;
};

Loaded load() {
  Loaded loaded;
  const char* override = std::getenv("TINDRAL_LIBJACK");
  // An empty variable counts as unset, so TINDRAL_LIBJACK="" still loads the default name.
  const char* name = override && *override ? override : JackLibrary::kLibraryName;
  // RTLD_NOW makes unresolved symbols fail here, where it can be reported, not in a later call.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    loaded.why = std::string(name) + " is not installed";
    return loaded;
  }
  JackLibrary& l = loaded.library;
  bool complete = true;
  const auto find = [&](auto& function, const char* symbol) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, symbol));
    // Only the first missing function is named: if two are absent, `why` keeps the earlier one in
    // the list below.
    if (!function && complete) {
      complete = false;
      loaded.why = std::string(name) + " lacks " + symbol;
    }
  };
// The member's name doubles as the symbol looked up, so the two must match exactly.
#define TINDRAL_FIND(n) find(l.n, #n);
  TINDRAL_FIND(jack_client_open)
  TINDRAL_FIND(jack_client_close)
  TINDRAL_FIND(jack_activate)
  TINDRAL_FIND(jack_deactivate)
  TINDRAL_FIND(jack_get_sample_rate)
  TINDRAL_FIND(jack_get_buffer_size)
  TINDRAL_FIND(jack_set_process_callback)
  TINDRAL_FIND(jack_set_buffer_size_callback)
  TINDRAL_FIND(jack_set_sample_rate_callback)
  TINDRAL_FIND(jack_on_info_shutdown)
  TINDRAL_FIND(jack_set_port_registration_callback)
  TINDRAL_FIND(jack_port_register)
  TINDRAL_FIND(jack_port_get_buffer)
  TINDRAL_FIND(jack_port_name)
  TINDRAL_FIND(jack_port_get_latency_range)
  TINDRAL_FIND(jack_port_by_name)
  TINDRAL_FIND(jack_get_ports)
  TINDRAL_FIND(jack_connect)
  TINDRAL_FIND(jack_port_connected_to)
  TINDRAL_FIND(jack_free)
  TINDRAL_FIND(jack_midi_get_event_count)
  TINDRAL_FIND(jack_midi_event_get)
  TINDRAL_FIND(jack_set_error_function)
  TINDRAL_FIND(jack_set_info_function)
#undef TINDRAL_FIND
  if (!complete) {
    // Pointers already found dangle after this; `ok` is still false, so get() never hands them
    // out.
    dlclose(handle);
    return loaded;
  }
  // Set before get() can return the library, so even the first connection attempt is quiet.
  l.jack_set_error_function(quiet);
  l.jack_set_info_function(quiet);
  loaded.ok = true;
  return loaded;
}

// A failed load is kept too: installing libjack or changing the variable later takes effect only
// after a restart. Concurrent first callers wait for the one load.
const Loaded& loadedOnce() {
  static const Loaded loaded = load();
  return loaded;
}

}  // namespace

const JackLibrary* JackLibrary::get() {
  const Loaded& loaded = loadedOnce();
  return loaded.ok ? &loaded.library : nullptr;
}

// Loads the library itself if get() has not run yet; empty after a successful load.
const std::string& JackLibrary::whyMissing() {
  return loadedOnce().why;
}

}  // namespace Tindral::platform
