// The user's settings file (settings.txt in the configuration folder): one key=value per
// line. Each feature owns its keys and keeps their names and value rules beside itself;
// this module only reads lines and writes a feature's keys back among all the others, so
// a program that knows fewer keys never drops another's, and comments, blank lines and
// lines without "=" stay where they stand.
//
// Every write reads the file afresh, changes only the keys it was given and replaces the
// file with the safe write, all under an advisory lock (flock on settings.txt.lock beside
// it). Two writers of different keys (the plug-in's editor and TindralApp, two processes)
// therefore never lose each other's key. The lock is waited for at most about two seconds;
// a writer that cannot have it (a lock held by a hung process, a folder that takes no lock
// file) writes anyway, and only then a change made by another writer in the moment between
// this one's read and its rename can be lost.
//
// Any thread but an audio thread: reading and writing block on the disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tindral::platform {

// configFile("settings.txt"); empty without a configuration folder.
std::filesystem::path settingsFile();

// The settings file's lines, with the changes made to them since they were read.
class SettingsFile {
 public:
  // The file's keys are kept short; a larger file is refused as unreadable (and never
  // replaced by a write, as what it holds may be the user's to mend).
  static constexpr std::size_t kLimit = std::size_t{64} << 10;

  // The settings in `path`, read with the small-file rules; missing or refused: none
  // (`problem`, when given, receives the one-line reason of a refused file, and stays
  // untouched for a missing one).
  static SettingsFile read(const std::filesystem::path& path, std::string* problem = nullptr);
  // Lines end at LF (CRs before it are dropped); any bytes are taken, none refused.
  static SettingsFile parse(std::string_view text);

  // The value of the last line with `key` (the text after the first "="); nothing when
  // there is none.
  std::optional<std::string> get(std::string_view key) const;
  // Replaces the key's value where its first line stands (appended when new) and drops its
  // repeated lines. A value is one line: a line break ends it. A key must be a non-empty
  // text without "=" and line breaks; another one is ignored.
  void set(std::string_view key, std::string_view value);
  void erase(std::string_view key);
  std::string text() const;

  // Writes this object's set and erase calls (only those) into what `path` holds now, as
  // updateSettings does; the one-line reason when it failed, else empty.
  std::string write(const std::filesystem::path& path) const;

 private:
  std::vector<std::string> lines_;
  // Each set (a value) or erase (none) in call order, for write.
  std::vector<std::pair<std::string, std::optional<std::string>>> changes_;
};

// Reads `path` afresh under the lock, lets `change` set or erase the caller's keys, and
// writes the result back with the safe write (its folder made first). Nothing is written
// when nothing changed. A file that exists but is refused (too large, a folder, unreadable)
// is not replaced, nor is a file by one larger than kLimit. Empty when done, else one line
// for the user.
std::string updateSettings(const std::filesystem::path& path,
                           const std::function<void(SettingsFile&)>& change);

// One key: its value as SettingsFile::get reads it, or none when the file is missing or
// refused.
std::optional<std::string> readSetting(const std::filesystem::path& path, std::string_view key);
// Sets one key through updateSettings.
std::string writeSetting(const std::filesystem::path& path, std::string_view key, std::string_view value);

}  // namespace Tindral::platform
