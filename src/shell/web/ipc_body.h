#pragma once

// The arguments of a POST /ipc/<name> request, from its body.

#include <string>
#include <string_view>

#include "ipc/ipc_call.h"

namespace velmaris::shell::web {

// An empty body is JsonArgs{"{}"}; a body sent as application/octet-stream
// (media type compared without case, parameters ignored) is a BytesPayload;
// any other body is JsonArgs with the body as it is: the dispatcher parses it
// and rejects what is not JSON, or JSON that is not an object.
ipc::IpcArgs ipc_args_from_body(std::string_view content_type, std::string body);

}  // namespace velmaris::shell::web
