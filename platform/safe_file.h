// The one way this program writes a file the user keeps (presets, WAV files, the app
// sound): the bytes go to a temporary file beside the target, are flushed and synced, and
// only then take the target's name. A failed or cut write therefore never destroys what
// was there, and a failure is reported as failure, never as done.
//
// Where the file system offers unnamed temporary files, the temporary has no name until it
// is whole, so a writer killed midway (SIGKILL, a crash, power loss) leaves nothing behind.
// Elsewhere, and for the moment between naming and renaming a replacement, it has a short
// hidden name (".tdw-" and eight letters or digits) on which the writer holds a lock; the
// next save into that folder removes such a file once no live writer holds it (where the
// file system keeps no locks, once it is ten minutes old).
//
// Any thread may call these; they block on the disk, so never on the audio thread.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace Tindral::platform {

enum class ExistingFile {
  // Replace a file of that name, keeping its permission bits; a symbolic link stays a link
  // and the file it points to is replaced. A file without any write permission is not
  // replaced.
  Replace,
  // Never replace: the write fails when the name exists, even when the file appeared
  // after the caller chose the name (the final step refuses an existing name).
  Keep,
};

struct WriteResult {
  bool ok = false;
  // One line for the user when not ok: the target path, a colon and the system's reason,
  // e.g. "/home/me/a.wav: No space left on device".
  std::string error;
  explicit operator bool() const { return ok; }
};

// Writes the parts one after the other as the file's whole content. Any path the system
// accepts for the target works, up to its full length.
WriteResult writeFileSafely(const std::filesystem::path& target, std::span<const std::string_view> parts,
                            ExistingFile existing = ExistingFile::Replace);

// The content handed over piece by piece, for files too large to hold at once: `fill`
// passes each piece in order to `put` (which returns false once the write has failed) and
// returns false, with errno set, when it cannot produce the rest; the target then stays as
// it was.
using ContentSink = std::function<bool(std::string_view piece)>;
using ContentSource = std::function<bool(const ContentSink& put)>;
WriteResult writeFileSafely(const std::filesystem::path& target, const ContentSource& fill,
                            ExistingFile existing = ExistingFile::Replace);

inline WriteResult writeFileSafely(const std::filesystem::path& target, std::string_view bytes,
                                   ExistingFile existing = ExistingFile::Replace) {
  return writeFileSafely(target, std::span<const std::string_view>(&bytes, 1), existing);
}

// The final step of ExistingFile::Keep: gives `from` the name `to` unless `to` exists at
// that moment (renameat2's refusing mode, else a hard link and the removal of `from`).
// False with errno set (EEXIST for a taken name) when it did not move.
bool moveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to);

// A new, empty file of a fresh hidden temporary name in `folder` (mode 0666 less the umask),
// locked while `fd` stays open, so that another save's sweep of leftovers leaves it alone
// and removes it once its writer is gone. Its name goes to `path`; -1 with errno when no
// file can be made.
int createTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& path);

// For tests: false makes every write use the named temporary file of file systems without
// unnamed ones, so that path can be exercised on any machine. True (the default) uses
// unnamed files wherever the file system has them.
void allowUnnamedTemporaries(bool allowed);

}  // namespace Tindral::platform
