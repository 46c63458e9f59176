// SingleInstance: the abstract socket's bind, the raise request and the peer checks.
#include "platform/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

namespace Tindral::platform {

namespace {

constexpr char kRaise[] = "raise\n";
constexpr int kRequestWaitMs = 100;
constexpr size_t kLongestName = 100;
constexpr int kListenBacklog = 16;
// A name bound but not yet listening (a first instance between its bind and its listen,
// or one that is ending) refuses connections for a moment: try again a few times.
constexpr int kAttempts = 10;
constexpr auto kRetryPause = std::chrono::milliseconds(20);
// A first instance that does not take the connection in this time is counted as there.
constexpr int kConnectTimeoutMs = 500;

// The abstract address: a leading zero byte, then the name (not zero-terminated).
socklen_t fillAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool peerIsUs(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

enum class Probe { kOurs, kOthers, kRefused };

// Connects to the holder of the name; a connection that is ours stays open in fd.
Probe probe(const sockaddr_un& address, socklen_t length, int& fd) {
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Probe::kRefused;
  // A full backlog makes a connect wait; the send time-out bounds that wait.
  timeval timeout{kConnectTimeoutMs / 1000, (kConnectTimeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    const int error = errno;
    ::close(fd);
    fd = -1;
    // Someone holds the name and is too busy to answer: an instance is there.
    return error == EAGAIN || error == EINPROGRESS ? Probe::kOurs : Probe::kRefused;
  }
  if (peerIsUs(fd)) return Probe::kOurs;
  ::close(fd);
  fd = -1;
  return Probe::kOthers;
}

}  // namespace

std::string SingleInstance::userInstanceName(const std::string& base) {
  return base + "-" + std::to_string(geteuid());
}

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& name) {
  std::unique_ptr<SingleInstance> instance(new SingleInstance);
  if (name.empty() || name.size() > kLongestName) return instance;
  sockaddr_un address{};
  const socklen_t length = fillAddress(name, address);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kRetryPause);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return instance;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      if (::listen(fd, kListenBacklog) != 0) {
        ::close(fd);
        return instance;
      }
      instance->role_ = Role::kFirst;
      instance->listenFd_ = fd;
      return instance;
    }
    const int error = errno;
    ::close(fd);
    if (error != EADDRINUSE) return instance;

    switch (probe(address, length, instance->peerFd_)) {
      case Probe::kOurs:
        instance->role_ = Role::kSecond;
        return instance;
      case Probe::kOthers:
        // Another user's program sits on our name: it cannot be ours to raise, and it
        // must not keep us from running.
        return instance;
      case Probe::kRefused:
        break;
    }
  }
  return instance;
}

SingleInstance::~SingleInstance() {
  // Closing the listening socket frees the name at once.
  if (listenFd_ >= 0) ::close(listenFd_);
  if (peerFd_ >= 0) ::close(peerFd_);
}

bool SingleInstance::requestRaise() {
  if (role_ != Role::kSecond || peerFd_ < 0) return false;
  const bool sent =
      ::send(peerFd_, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kRaise - 1);
  ::close(peerFd_);
  peerFd_ = -1;
  return sent;
}

bool SingleInstance::takeRaiseRequests() {
  if (listenFd_ < 0) return false;
  bool raise = false;
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) break;
    if (peerIsUs(fd)) {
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
