#pragma once

// What a connection's peer has taken of what was sent to it, as the system
// counts it, for the transport's deadlines of progress (answer_writers.h).

#include <cstdint>
#include <optional>

namespace velmaris::shell::web {

// The bytes sent on the connected TCP socket `fd` that the peer has
// acknowledged so far. It grows as the peer's receive buffer takes them, so
// once that buffer is full, only as the peer's reader reads: a count that
// stays still means a reader that stopped. nullopt when the system does not
// say (not a TCP socket, or a system without the count).
std::optional<std::uint64_t> bytes_acknowledged(int fd);

}  // namespace velmaris::shell::web
