// A new file written in pieces, the streamed form of the safe write with ExistingFile::Keep:
// the bytes go to a hidden temporary file in the target's folder, are synced, and only then
// take a name that no file holds (an existing one is refused, never replaced). A file that
// never gets its name is removed. One thread uses it.
#pragma once

#include <filesystem>
#include <memory>

namespace Tindral::platform {

class NewFile {
 public:
  // Null with `error` (an errno value) when no file can be made in the folder.
  static std::unique_ptr<NewFile> create(const std::filesystem::path& folder, int& error);
  ~NewFile();  // removes the temporary file unless it was given a name
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Where to write (sequentially, from the start).
  int fd() const { return fd_; }
  // Syncs: a full disk or a failing device shows here. False with errno. The file stays
  // open (and locked against another save's sweep of leftovers) until it has its name.
  bool finish();
  // After finish: gives the file the name `target` (in the same folder) unless that name
  // exists; false with errno (EEXIST for a taken name), and the file stays unnamed, so the
  // caller may try another name.
  bool placeAt(const std::filesystem::path& target);

 private:
  NewFile(int fd, std::filesystem::path temporary, std::filesystem::path folder);

  int fd_;
  std::filesystem::path temporary_;
  std::filesystem::path folder_;
  bool finished_ = false;
  bool placed_ = false;
};

}  // namespace Tindral::platform
