#include "shell/web/tcp_acknowledged.h"

// The kernel's own tcp_info: the C library's lacks the acknowledged count.
// Kept apart from <netinet/tcp.h> (which Boost.Asio includes), whose
// tcp_info has the same name.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

namespace velmaris::shell::web {

std::optional<std::uint64_t> bytes_acknowledged(int fd) {
  tcp_info info{};
  socklen_t length = sizeof(info);
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
  // An older kernel fills less of the structure.
  if (length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof(info.tcpi_bytes_acked)) return std::nullopt;
  return info.tcpi_bytes_acked;
}

}  // namespace velmaris::shell::web
