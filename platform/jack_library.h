// JackLibrary: libjack loaded at run time (dlopen of "libjack.so.0"), so the program starts
// and plays through ALSA on a machine without it. The function types come from JACK's own
// headers; nothing is linked against the library.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <string>

namespace Tindral::platform {

class JackLibrary {
 public:
  // The library's file name; TINDRAL_LIBJACK in the environment names another (the tests
  // point it at a missing file to show the program without JACK).
  static constexpr const char* kLibraryName = "libjack.so.0";

  // The process-wide library, loaded on the first call (any thread; the load is done once
  // and never undone, as libjack keeps threads and handlers of its own). Null when it
  // cannot be loaded or lacks a function; whyMissing() then says why.
  static const JackLibrary* get();
  static const std::string& whyMissing();

#define TINDRAL_JACK_FUNCTION(name) decltype(&::name) name = nullptr;
  TINDRAL_JACK_FUNCTION(jack_client_open)
  TINDRAL_JACK_FUNCTION(jack_client_close)
  TINDRAL_JACK_FUNCTION(jack_activate)
  TINDRAL_JACK_FUNCTION(jack_deactivate)
  TINDRAL_JACK_FUNCTION(jack_get_sample_rate)
  TINDRAL_JACK_FUNCTION(jack_get_buffer_size)
  TINDRAL_JACK_FUNCTION(jack_set_process_callback)
  TINDRAL_JACK_FUNCTION(jack_set_buffer_size_callback)
  TINDRAL_JACK_FUNCTION(jack_set_sample_rate_callback)
  TINDRAL_JACK_FUNCTION(jack_on_info_shutdown)
  TINDRAL_JACK_FUNCTION(jack_set_port_registration_callback)
  TINDRAL_JACK_FUNCTION(jack_port_register)
  TINDRAL_JACK_FUNCTION(jack_port_get_buffer)
  TINDRAL_JACK_FUNCTION(jack_port_name)
  TINDRAL_JACK_FUNCTION(jack_port_get_latency_range)
  TINDRAL_JACK_FUNCTION(jack_port_by_name)
  TINDRAL_JACK_FUNCTION(jack_get_ports)
  TINDRAL_JACK_FUNCTION(jack_connect)
  TINDRAL_JACK_FUNCTION(jack_port_connected_to)
  TINDRAL_JACK_FUNCTION(jack_free)
  TINDRAL_JACK_FUNCTION(jack_midi_get_event_count)
  TINDRAL_JACK_FUNCTION(jack_midi_event_get)
  TINDRAL_JACK_FUNCTION(jack_set_error_function)
  TINDRAL_JACK_FUNCTION(jack_set_info_function)
#undef TINDRAL_JACK_FUNCTION
};

}  // namespace Tindral::platform
