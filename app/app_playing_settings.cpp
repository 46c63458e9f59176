// The playing settings between the controller, the App and the settings file.
#include "app/app_playing_settings.h"

#include "app/app.h"
#include "model/c_number.h"
#include "platform/settings_file.h"
#include "presets/tuning_library.h"

namespace Tindral {

namespace {
// The settings' keys this feature owns.
constexpr const char* kMpeKey = "mpe";
constexpr const char* kMpeBendRangeKey = "mpe-bend-range";
constexpr const char* kTuningKey = "tuning";
}  // namespace

std::string AppPlayingSettings::restore(Controller& controller) {
  // Set before the first setter call: what the controller then reports to mpeChanged and
  // tuningChanged reaches the App but is not saved.
  restoring_ = true;
  const platform::SettingsFile settings = platform::SettingsFile::read(settingsFile_);
  MpeSetting mpe;
  // Only the exact text "on" switches MPE on; a missing key or another value means off.
  mpe.on = settings.get(kMpeKey).value_or("off") == "on";
  if (const auto range = settings.get(kMpeBendRangeKey)) {
    const double semitones = cAtof(range->c_str());
    // A number outside the range, or NaN, which fails both comparisons, leaves the default range
    // in place.
    if (semitones >= 0.0 && semitones <= MpeSetting::kMaxPerNoteBendRange) mpe.perNoteBendRange = semitones;
  }
  controller.setMpeSetting(mpe);
  std::string message;
  const std::string name = settings.get(kTuningKey).value_or("");
  if (!name.empty()) {
    const std::vector<TuningFile> files = tuningFiles(tuningsFolder());
    bool found = false;
    for (const TuningFile& file : files) {
      if (file.name != name) continue;
      // Noted before the read, so a file that is there but fails to load keeps the reader's own
      // message instead of "not found".
      found = true;
      TuningSource tuning;
      if (readTuningFile(file, tuning, message)) controller.setTuning(tuning, message);
    }
    if (!found) message = "tuning \"" + name + "\" not found in " + tuningsFolder();
  }
  restoring_ = false;
  return message;
}

void AppPlayingSettings::mpeChanged(const MpeSetting& setting) {
  app_.setMpe(setting.on);
  app_.setPerNoteBendRange(setting.perNoteBendRange);
  if (restoring_) return;
  platform::updateSettings(settingsFile_, [&](platform::SettingsFile& settings) {
    settings.set(kMpeKey, setting.on ? "on" : "off");
    // Written as whole semitones: 12.0 becomes "12", where to_string on the double would give
    // "12.000000".
    settings.set(kMpeBendRangeKey, std::to_string(static_cast<int>(setting.perNoteBendRange)));
  });
}

void AppPlayingSettings::tuningChanged(const TuningSource& tuning) {
  TuningTable table;
  std::string error;
  // A tuning that does not build leaves the App's present table untouched.
  if (buildTuning(tuning, table, error)) app_.setTuning(table);
  if (restoring_) return;
  // The standard tuning is stored as an empty value, which restore takes as nothing to look up.
  platform::writeSetting(settingsFile_, kTuningKey, tuning.isStandard() ? std::string() : tuning.name);
}

}  // namespace Tindral
