#pragma once

// For tests of velmaris-web's server: a client connection written and read
// as bytes, and a signal that threads wait on. Every wait gives up after
// kHangGuard, which only bounds a wait that a fault would make endless;
// passing tests never reach it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace velmaris::testing {

inline constexpr std::chrono::seconds kHangGuard{30};

// Waits, under a lock, for a condition that other threads make true.
class Signal {
 public:
  template <class Change>
  void change(Change change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  template <class Condition>
  bool wait_for(Condition condition) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHangGuard, condition);
  }
  std::mutex& mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// A connection to 127.0.0.1:port.
class RawConnection {
 public:
  // `receive_buffer`: its SO_RCVBUF, set before connecting (0: the
  // system's).
  explicit RawConnection(int port, int receive_buffer = 0) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (socket_ < 0) return;
    const timeval guard{.tv_sec = kHangGuard.count(), .tv_usec = 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof(guard));
    if (receive_buffer > 0) ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof(receive_buffer));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~RawConnection() {
    if (socket_ >= 0) ::close(socket_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool send(std::string_view bytes) {
    return connected_ &&
           ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // One answer: its head, and as many bytes after it as its Content-Length
  // declares (none without one, nor for the answer to a HEAD, `head`). Empty
  // when the connection ends first.
  std::string receive_answer(bool head = false) {
    std::size_t head_end = std::string::npos;
    while ((head_end = received_.find("\r\n\r\n")) == std::string::npos) {
      if (!receive()) return "";
    }
    head_end += 4;
    const std::size_t length = head ? 0 : declared_length(received_.substr(0, head_end)).value_or(0);
    while (received_.size() < head_end + length) {
      if (!receive()) return "";
    }
    std::string answer = received_.substr(0, head_end + length);
    received_.erase(0, head_end + length);
    return answer;
  }

  // Everything not read yet, up to the server's end of the connection;
  // nullopt when the connection stayed open.
  std::optional<std::string> receive_until_closed() {
    while (receive()) {
    }
    if (!closed_) return std::nullopt;
    return std::exchange(received_, std::string());
  }

  // Reads until what is not read yet holds `text`; whether it came.
  bool receive_until(std::string_view text) {
    while (received_.find(text) == std::string::npos) {
      if (!receive()) return false;
    }
    return true;
  }

  // Reads what arrives, at most `most` bytes, waiting for at least one, into
  // what is not read yet (unread()). False once the connection has ended or
  // a read failed or waited too long.
  bool receive(std::size_t most = 64 * 1024) {
    if (!connected_ || closed_) return false;
    const std::size_t start = received_.size();
    received_.resize(start + most);
    while (true) {
      const ssize_t got = ::recv(socket_, received_.data() + start, most, 0);
      received_.resize(start + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
      if (got > 0) return true;
      if (got < 0 && errno == EINTR) continue;
      // A connection reset once the answer was sent ended as well.
      closed_ = got == 0 || errno == ECONNRESET;
      return false;
    }
  }

  const std::string& unread() const { return received_; }

  // Leaves as a client that has gone does: ends its side of the connection
  // (leave), and closes once the server's side has taken that end, having
  // acknowledged it (gone).
  bool leave() { return ::shutdown(socket_, SHUT_WR) == 0; }
  bool gone() {
    const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
    while (std::chrono::steady_clock::now() < give_up) {
      tcp_info info{};
      socklen_t length = sizeof(info);
      if (::getsockopt(socket_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
      if (info.tcpi_state == TCP_FIN_WAIT2) {
        ::close(std::exchange(socket_, -1));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // The Content-Length of an answer's head.
  static std::optional<std::size_t> declared_length(std::string_view head) {
    constexpr std::string_view kName = "\r\nContent-Length: ";
    const std::size_t at = head.find(kName);
    if (at == std::string_view::npos) return std::nullopt;
    return std::stoull(std::string(head.substr(at + kName.size(), head.find('\r', at + 2) - at - kName.size())));
  }

 private:
  int socket_;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
};

}  // namespace velmaris::testing
