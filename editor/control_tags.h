// The tags of the editor's own controls (those that are no parameter): the preset bar, the
// page tabs, the standalone play panel, undo and A/B, and the sizes. Parameter controls
// carry their parameter id (0..68) as their tag, so these all lie above the parameter ids.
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
  kAudioOutputTag = 1025,
  // Undo, redo and the A/B comparison in the top bar.
  kUndoTag = 1030,
  kRedoTag = 1031,
  kCompareTag = 1032,
  kCopyAToBTag = 1033,
  // The editor's sizes on the GLOBAL page, one per size from the smallest.
  kFirstZoomTag = 1040,
  kLastZoomTag = 1044,
  // The GLOBAL page's playing settings (playing_settings.h).
  kMpeTag = 1050,
  kBendRangeTag = 1051,
  kTuningTag = 1052,
};

}  // namespace Tindral
