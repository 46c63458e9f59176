// PresetList: the presets a user can choose from (the factory's, then the user's files) and
// which one is selected, with the rules every product shares: what a name selects, what an
// entry's sound is, how a typed name is saved. It knows no plug-in format; the VST 3
// controller and the standalone program keep one each. Every operation runs on the
// user-interface thread and may block on the file system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/params.h"
#include "presets/preset_details.h"
#include "presets/preset_library.h"

namespace Tindral {

class PresetList {
 public:
  // The entries, in list order.
  const std::vector<PresetEntry>& entries() const { return entries_; }
  // Index into entries() of the selected entry, -1 when none is selected.
  int32_t currentIndex() const { return currentIndex_; }
  // The name the sound goes by; kept even when no entry is selected.
  const std::string& currentName() const { return currentName_; }

  // Rebuilds the list: factory presets, then the user's files sorted by name. Leaves the
  // selection as it was, even when files appeared or vanished.
  void rescan();
  // Replaces the entries, leaving the selection as it was.
  void setEntries(std::vector<PresetEntry> entries) { entries_ = std::move(entries); }

  // Sets the selection and the name as they are (a restored or loaded sound).
  void setCurrent(int32_t index, std::string name);
  // Names the sound and selects the last entry with that name, or none: a name restored
  // from elsewhere selects the entry it came from, and a user file named like a factory
  // preset (listed later) wins.
  void selectByName(std::string name);

  // The sound of entry index: a factory preset's values, or a user file read over the
  // defaults (a file that cannot be read loads as the defaults). False for an index
  // outside the list.
  bool readSound(int32_t index, NormalizedValues& values) const;

  // Writes values as a user file under the cleaned-up typed name, rebuilds the list and
  // selects the saved entry. The message tells the user what happened; on failure the
  // list and the selection stay.
  // A user file of that name is replaced without asking: asking first is the caller's
  // (the editor asks before it calls). The details are written after the name line.
  bool save(std::string_view typedName, const NormalizedValues& values, std::string& message,
            const PresetDetails& details = {});

  // Gives user entry index the cleaned-up typed name (its file is renamed; a taken name is
  // refused, never replaced) and keeps its favourite star. The selection follows the
  // entries it named. The message tells the user what happened.
  bool rename(int32_t index, std::string_view typedName, std::string& message);
  // Moves user entry index's file to the desktop's trash (presets/preset_trash.h) and drops
  // its star. When it was selected, no entry is selected afterwards (the sound and its
  // name stay); another selection follows its entry.
  bool remove(int32_t index, std::string& message);

  // The index of the user entry named name (cleaned-up), or -1.
  int32_t findUser(std::string_view name) const;

 private:
  // Rescans, then selects the entry that was selected before (found again by its kind and
  // name), or none when it went.
  void rescanKeepingSelection();

  std::vector<PresetEntry> entries_;
  int32_t currentIndex_ = 0;
  std::string currentName_ = "Init";
};

}  // namespace Tindral
