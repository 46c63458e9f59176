// Where the user's folders are on this system: the documents folder, the per-user
// configuration folder and the per-session runtime folder, found through the XDG base
// directory rules with the usual fallbacks. Every lookup reads the environment afresh, so
// a missing or empty HOME or XDG variable gives a fallback (or an empty result), never a
// crash. All paths are UTF-8 (or whatever bytes the environment holds), without a trailing
// separator unless the path is the root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Tindral::platform {

// $HOME; when it is unset or empty, the home folder of the password database's entry for
// the effective user; "" when neither gives an absolute path.
std::string homeFolder();

// XDG_DOCUMENTS_DIR from user-dirs.dirs in the configuration folder (a leading $HOME is
// expanded; relative entries are ignored), else $HOME/Documents. Empty when neither can be
// found.
std::string documentsFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty without either.
std::string configFolder();

// The folder of this program's own files in the configuration folder.
inline constexpr const char* kConfigFolderName = "Tindral";

// The file `name` in configFolder()/Tindral (the folder is not created); empty without a
// configuration folder.
std::filesystem::path configFile(std::string_view name);

// Creates the folder and any missing parents. Empty when the folder exists afterwards,
// else one line for the user: "cannot create the folder PATH (REASON)".
std::string ensureFolder(const std::filesystem::path& folder);

// The path as the user knows it, with the home folder written as "~"; other paths as
// they are.
std::string homeAsTilde(std::string_view path);

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; empty without either.
std::string dataFolder();

// $XDG_RUNTIME_DIR when it is an absolute path, else the temporary folder ($TMPDIR when
// absolute, else /tmp). Never empty.
std::string runtimeFolder();

// The two parts with one separator between them, unless the first already ends in one or
// is empty (then the second alone).
std::string joinPath(std::string_view first, std::string_view second);

}  // namespace Tindral::platform
