// The playing settings between the controller, the App and the settings file.
#include "app/app_playing_settings.h"

#include "app/app.h"
#include "model/c_number.h"
#include "presets/tuning_library.h"

namespace Tindral {

std::string AppPlayingSettings::restore(Controller& controller) {
  restoring_ = true;
  MpeSetting mpe;
  mpe.on = settings_.get("mpe").value_or("off") == "on";
  if (const auto range = settings_.get("mpe-bend-range")) {
    const double semitones = cAtof(range->c_str());
    if (semitones >= 0.0 && semitones <= MpeSetting::kMaxPerNoteBendRange) mpe.perNoteBendRange = semitones;
  }
  controller.setMpeSetting(mpe);
  std::string message;
  const std::string name = settings_.get("tuning").value_or("");
  if (!name.empty()) {
    const std::vector<TuningFile> files = tuningFiles(tuningsFolder());
    bool found = false;
    for (const TuningFile& file : files) {
      if (file.name != name) continue;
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
  settings_.set("mpe", setting.on ? "on" : "off");
  settings_.set("mpe-bend-range", std::to_string(static_cast<int>(setting.perNoteBendRange)));
  settings_.save();
}

void AppPlayingSettings::tuningChanged(const TuningSource& tuning) {
  TuningTable table;
  std::string error;
  if (buildTuning(tuning, table, error)) app_.setTuning(table);
  if (restoring_) return;
  settings_.set("tuning", tuning.isStandard() ? std::string() : tuning.name);
  settings_.save();
}

}  // namespace Tindral
