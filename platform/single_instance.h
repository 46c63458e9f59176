// One running program per user: a lock file held with flock, and a Unix-domain socket
// beside it on which the first instance takes "raise" requests from later starts. The
// kernel drops the lock when its holder ends however it ends, so a file left behind by a
// crashed run never blocks a start.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Tindral::platform {

class SingleInstance {
 public:
  enum class Role { kFirst, kSecond, kUnavailable };

  // Tries to become the one instance called `name` (files NAME.lock and NAME.sock) in
  // `folder`, which must be a folder of this user's own that others cannot write to.
  // kUnavailable (no usable folder, no lock) lets the program run on its own.
  static std::unique_ptr<SingleInstance> acquire(const std::string& folder, const std::string& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Role role() const { return role_; }
  // kSecond: asks the first instance to come forward; false when nobody listened.
  bool requestRaise();

  // kFirst: the listening socket, to watch for readability on the UI thread's loop.
  // -1 otherwise.
  int listenFd() const { return listenFd_; }
  // kFirst: takes the waiting connections; true when one of them asked for a raise.
  // Connections from other users are refused unread. Never blocks for long.
  bool takeRaiseRequests();

  // A folder of the current user for the lock under `base` (the temporary folder when
  // the runtime folder is missing): `base` itself when it is private to this user, else
  // BASE/tindral-UID, created with mode 0700 and checked to be a real folder of ours.
  // Empty when no safe folder can be had.
  static std::string privateFolder(const std::string& base);

 private:
  SingleInstance() = default;

  Role role_ = Role::kUnavailable;
  int lockFd_ = -1;
  int listenFd_ = -1;
  std::string socketPath_;
};

}  // namespace Tindral::platform
