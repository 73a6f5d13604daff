#pragma once

// The desktop bridge's wire format (see bridge_contract.h). The page posts one
// JSON text per call: {"key": KEY, "name": NAME, "args": JSON_TEXT} or, for a
// byte payload, {"key": KEY, "name": NAME, "bytes": BASE64}; the host answers
// with {"ok":true,"value":JSON} or {"ok":false,"error":TEXT}.

#include <string>
#include <string_view>

#include "core/result.h"
#include "ipc/ipc_call.h"

namespace velmaris::shell {

struct BridgeCall {
  std::string name;
  ipc::IpcArgs args;
};

// The text for a call whose key is missing or not this run's.
inline constexpr std::string_view kInvalidKey = "invalid invoke key";

// Reads one posted message. Fails with kInvalidKey unless the message is an
// object whose "key" equals `run_key` (compared in constant time) and whose
// "name" is a string; nothing else about the call is looked at before the
// key has been checked. Missing "args" and "bytes" read as "{}".
Result<BridgeCall> read_bridge_message(std::string_view message, std::string_view run_key);

// The reply text for an answer.
std::string bridge_reply(const Result<std::string>& answer);

}  // namespace velmaris::shell
