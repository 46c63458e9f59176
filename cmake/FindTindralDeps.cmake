# Locates the Debian packages the build stands on.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED fftw3)
# FFTW is linked in statically, so the bundle loads on a desktop without FFTW installed.
# Debian's libfftw3.a is position-independent (no absolute 32-bit relocations), so it can
# go into the shared object; its symbols stay local there (the module's version script).
find_library(FFTW3_STATIC_LIBRARY NAMES libfftw3.a HINTS ${FFTW3_LIBRARY_DIRS} REQUIRED NO_CACHE)
add_library(Tindral::fftw3 STATIC IMPORTED)
set_target_properties(Tindral::fftw3 PROPERTIES IMPORTED_LOCATION ${FFTW3_STATIC_LIBRARY}
  INTERFACE_LINK_LIBRARIES m)
if(FFTW3_INCLUDE_DIRS)
  set_target_properties(Tindral::fftw3 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${FFTW3_INCLUDE_DIRS}")
endif()
# Sound output and MIDI input of the standalone program.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
find_package(Threads REQUIRED)

set(VST3_SDK_DIR "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Root of the VST 3 SDK sources (pluginterfaces/, base/, public.sdk/)")
if(NOT EXISTS "${VST3_SDK_DIR}/pluginterfaces/base/funknown.h")
  message(FATAL_ERROR "VST 3 SDK not found in ${VST3_SDK_DIR}; install juce-modules-source-data or set VST3_SDK_DIR")
endif()

# The benchmarks share the tests' virtual X server helper, which stands on GoogleTest.
if(TINDRAL_BUILD_TESTS OR TINDRAL_BUILD_BENCH)
  find_package(GTest REQUIRED)
endif()
if(TINDRAL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Drawing and fonts of the view toolkit, and its X11 backend.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(X11UI REQUIRED IMPORTED_TARGET xcb cairo-xcb xkbcommon xkbcommon-x11 xcb-xkb)

# The LV2 plug-in's headers; lilv for the tests and benchmarks that load it as hosts do, and
# suil for the tests that embed its UI as hosts do.
pkg_check_modules(LV2 REQUIRED IMPORTED_TARGET lv2)
if(TINDRAL_BUILD_TESTS OR TINDRAL_BUILD_BENCH)
  pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
endif()
if(TINDRAL_BUILD_TESTS)
  pkg_check_modules(SUIL REQUIRED IMPORTED_TARGET suil-0)
endif()
