// The tags of the editor's own controls (those that are no parameter): the preset bar, the
// page tabs and the standalone play panel. Parameter controls carry their parameter id
// (0 .. kParamCount - 1) as their tag, so these all lie above the parameter ids.
#pragma once

#include <cstdint>

namespace Tindral {

enum ControlTag : int32_t {
  // The preset bar.
  kPresetPreviousTag = 1000,
  kPresetNextTag = 1001,
  kPresetSaveTag = 1002,
  kPresetNameTag = 1003,
  kPresetEntryTag = 1004,
  kPresetCancelTag = 1005,
  // The page tabs, one per page from the first.
  kFirstTabTag = 1010,
  kLastTabTag = 1013,
  // The standalone play panel.
  kOctaveDownTag = 1020,
  kOctaveUpTag = 1021,
  kRecordTag = 1022,
  kSaveNoteTag = 1023,
  kFolderTag = 1024,
  // The GLOBAL page's playing settings (playing_settings.h).
  kMpeTag = 1030,
  kBendRangeTag = 1031,
  kTuningTag = 1032,
};

}  // namespace Tindral
