// The preset list as the host's program list: one program per entry, in the list's order
// (factory presets first), named as the browser names them, in the root unit. Its program
// parameter (flagged as the program change) is how hosts select a preset, from their own
// program menus or from a MIDI program change. The names follow every rescan.
// User-interface thread only.
#pragma once

#include <vector>

#include "presets/preset_library.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace Tindral {

// The program parameter's id, away from the table's ids (which only grow from 69 up).
inline constexpr Steinberg::Vst::ParamID kProgramParamId = 4096;
inline constexpr Steinberg::Vst::ProgramListID kPresetProgramListId = 4096;

class PresetProgramList : public Steinberg::Vst::ProgramList {
 public:
  PresetProgramList();

  // Replaces the programs with the entries' names; true when the names changed.
  bool setEntries(const std::vector<PresetEntry>& entries);
  // The program a normalized value of the program parameter selects, and back.
  int32_t programOf(Steinberg::Vst::ParamValue normalized) const;
  Steinberg::Vst::ParamValue normalizedOf(int32_t program) const;

  // The names come from the files: a host cannot rename them here.
  Steinberg::tresult setProgramName(Steinberg::int32 programIndex,
                                    const Steinberg::Vst::String128 name) override;
  // A list parameter whose texts are the program names.
  Steinberg::Vst::Parameter* getParameter() override;

 private:
  class ProgramParameter;
};

}  // namespace Tindral
