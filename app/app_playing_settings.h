// TindralApp's playing settings: the controller's MPE switch, per-note bend range and tuning
// reach the App's engine and are kept in settings.txt (keys "mpe", "mpe-bend-range" and
// "tuning", the name of a scale in the tunings folder), and come back at the next start.
// Each change writes only its own keys into the file as it is then (platform/settings_file.h).
// Window thread.
#pragma once

#include <filesystem>

#include "plugin/controller.h"

namespace Tindral {

class App;

class AppPlayingSettings : public Controller::SettingsSink {
 public:
  AppPlayingSettings(App& app, std::filesystem::path settingsFile)
      : app_(app), settingsFile_(std::move(settingsFile)) {}

  // Gives the controller (and through it the App) the settings of the last run; returns
  // what the message line should say about a tuning that could not be restored ("" if none).
  std::string restore(Controller& controller);

  void mpeChanged(const MpeSetting& setting) override;
  void tuningChanged(const TuningSource& tuning) override;

 private:
  App& app_;
  std::filesystem::path settingsFile_;
  bool restoring_ = false;  // the file is not written back with what it just gave
};

}  // namespace Tindral
