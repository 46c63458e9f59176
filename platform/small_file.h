// The one way this program reads a small file the user keeps (presets, the app sound, the
// XDG user-dirs file): it never blocks on a pipe, never takes a terminal, reads only
// regular files up to a size limit, never throws, and says in one line why it refused.
// A caller treats a refused file exactly as one it could not read.
//
// Any thread may call readSmallFile; it blocks only as long as the file system takes to
// read a regular file of at most the limit. It allocates, so never on an audio thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace Tindral::platform {

// A preset or the app sound is a few kilobytes; this leaves room for any text a user keeps.
inline constexpr std::size_t kSmallFileLimit = std::size_t{1} << 20;

enum class SmallFileProblem {
  kNone,
  kMissing,     // nothing of that name (or a link that leads nowhere): often no error at all
  kNotRegular,  // a folder, a named pipe, a device or a socket
  kTooLarge,    // more bytes than the limit, found before or while reading
  kSystem,      // the system refused (permission, I/O error, out of memory ...)
};

struct SmallFileResult {
  std::string bytes;  // the whole file when ok
  SmallFileProblem problem = SmallFileProblem::kNone;
  // Why, without the path, for composing messages: "a folder, not a file",
  // "larger than 1 MiB", "Permission denied". Empty when ok.
  std::string reason;
  // One line for a log or standard error: the path, a colon and the reason,
  // e.g. "/home/me/.config/Tindral/app-sound.txt: a folder, not a file".
  std::string error;

  bool ok() const { return problem == SmallFileProblem::kNone; }
  bool missing() const { return problem == SmallFileProblem::kMissing; }
  explicit operator bool() const { return ok(); }
};

// The whole content of the file at path, or why not. Opens without blocking (a pipe
// without a writer does not wait) and without becoming the controlling terminal, then
// checks what was opened, so a link to a device is refused as the device it leads to. A
// file growing while it is read is refused once it passes maxBytes.
SmallFileResult readSmallFile(const std::filesystem::path& path,
                              std::size_t maxBytes = kSmallFileLimit) noexcept;

// "1 MiB", "64 KiB" or "100 bytes": a limit as the reasons write it.
std::string sizeText(std::size_t bytes);

}  // namespace Tindral::platform
