// SingleInstance: the lock, the listening socket and the raise request.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Tindral::platform {

namespace {

constexpr char kRaise[] = "raise\n";
constexpr int kRequestWaitMs = 100;

bool fillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A real folder (not a link) owned by us that nobody else may write to.
bool isPrivateFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string SingleInstance::privateFolder(const std::string& base) {
  if (base.empty()) return {};
  if (isPrivateFolder(base)) return base;
  std::string own = base + "/tindral-" + std::to_string(getuid());
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return isPrivateFolder(own) ? own : std::string();
}

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& folder, const std::string& name) {
  std::unique_ptr<SingleInstance> instance(new SingleInstance);
  if (folder.empty() || !isPrivateFolder(folder)) return instance;
  const std::string lockPath = folder + "/" + name + ".lock";
  instance->socketPath_ = folder + "/" + name + ".sock";
  instance->lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (instance->lockFd_ < 0) return instance;
  if (flock(instance->lockFd_, LOCK_EX | LOCK_NB) != 0) {
    instance->role_ = errno == EWOULDBLOCK ? Role::kSecond : Role::kUnavailable;
    return instance;
  }
  instance->role_ = Role::kFirst;

  // Holding the lock, any socket file there is a dead run's: replace it.
  sockaddr_un address{};
  if (!fillAddress(instance->socketPath_, address)) return instance;
  ::unlink(instance->socketPath_.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return instance;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return instance;
  }
  instance->listenFd_ = fd;
  return instance;
}

SingleInstance::~SingleInstance() {
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(socketPath_.c_str());
  }
  // Closing the descriptor releases the lock; the lock file itself stays, harmlessly.
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SingleInstance::requestRaise() {
  if (role_ != Role::kSecond) return false;
  sockaddr_un address{};
  if (!fillAddress(socketPath_, address)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::send(fd, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kRaise - 1);
  ::close(fd);
  return sent;
}

bool SingleInstance::takeRaiseRequests() {
  if (listenFd_ < 0) return false;
  bool raise = false;
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) break;
    ucred peer{};
    socklen_t length = sizeof peer;
    bool ours = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
    if (ours) {
      // The request is sent right after connecting; a peer that says nothing in time is
      // dropped rather than waited for.
      pollfd p{fd, POLLIN, 0};
      char buffer[sizeof kRaise] = {};
      if (::poll(&p, 1, kRequestWaitMs) == 1) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(sizeof kRaise - 1) &&
            std::memcmp(buffer, kRaise, sizeof kRaise - 1) == 0)
          raise = true;
      }
    }
    ::close(fd);
  }
  return raise;
}

}  // namespace Tindral::platform
