// One running program per user: an abstract Unix-domain socket whose name carries the
// user's id. Binding the name is the lock: the kernel refuses a second bind while the first
// socket lives and drops the name when its holder ends however it ends, so nothing is left
// on disk and nothing depends on the environment (runtime, temporary or home folders).
// Later starts connect to it to ask the first instance to come forward; each side checks
// that the other end belongs to the same user.
#pragma once

#include <memory>
#include <string>

namespace Tindral::platform {

class SingleInstance {
 public:
  enum class Role { kFirst, kSecond, kUnavailable };

  // The name of one user's instance: "BASE-UID" (the effective user id, which the
  // peer-credential check compares too).
  static std::string userInstanceName(const std::string& base);

  // Tries to become the one instance called `name` (at most 100 bytes). kSecond when a
  // program of this user holds the name; kUnavailable (no socket, or the name is held by
  // another user) lets the program run on its own.
  static std::unique_ptr<SingleInstance> acquire(const std::string& name);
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

 private:
  SingleInstance() = default;

  Role role_ = Role::kUnavailable;
  int listenFd_ = -1;
  int peerFd_ = -1;  // kSecond: connected to the first instance
};

}  // namespace Tindral::platform
