/*
 * Reads desktop bridge messages and formats their replies. A message parses to an object, its key
 * is checked against the run key in constant time, and only then are the name and arguments read.
 * A byte payload arrives as Base64 and is decoded strictly. Replies splice a successful answer in
 * as JSON, or encode the failure text.
 */
#include "shell/bridge_message.h"

#include <array>
#include <nlohmann/json.hpp>

#include "shell/invoke_key.h"

namespace velmaris::shell {
namespace {

// Standard Base64 with padding; nothing for any other text.
std::optional<std::string> decode_base64(std::string_view text) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::array<int, 4> digits{};
    int padding = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      // Padding is accepted only in the final quartet and only at its third or fourth position, so
      // "a===" fails.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++padding;
        digits[j] = 0;
        continue;
      }
      // A data character after '=' fails; "A=B=" is rejected at the 'B'.
      if (padding > 0) return std::nullopt;
      const std::size_t at = kAlphabet.find(c);
      if (at == std::string_view::npos) return std::nullopt;
      digits[j] = static_cast<int>(at);
    }
    // Four 6-bit digits make 24 bits, split into three bytes. Digits 0,0,0,1 give value 1, which
    // becomes the bytes 0, 0, 1.
    const unsigned value = (digits[0] << 18) | (digits[1] << 12) | (digits[2] << 6) | digits[3];
    out += static_cast<char>((value >> 16) & 0xff);
    // One '=' drops the last byte, and two '=' keep only the top byte.
    if (padding < 2) out += static_cast<char>((value >> 8) & 0xff);
    if (padding < 1) out += static_cast<char>(value & 0xff);
  }
  return out;
}

const std::string* string_field(const nlohmann::json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

Result<BridgeCall> read_bridge_message(std::string_view message, std::string_view run_key) {
  // Parsing without exceptions: malformed text gives a non-object value and fails with the same
  // invalid-key text as a keyless message.
  nlohmann::json parsed = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return Err(std::string(kInvalidKey));
  const std::string* key = string_field(parsed, "key");
  if (key == nullptr || !keys_equal(*key, run_key)) return Err(std::string(kInvalidKey));
  const std::string* name = string_field(parsed, "name");
  if (name == nullptr) return Err(std::string(kInvalidKey));
  // Args default to "{}" when neither "bytes" nor "args" is a string. When both are present,
  // "bytes" wins.
  BridgeCall call{*name, ipc::JsonArgs{"{}"}};
  if (const std::string* bytes = string_field(parsed, "bytes")) {
    std::optional<std::string> decoded = decode_base64(*bytes);
    if (!decoded) return Err("invalid byte payload");
    call.args = ipc::BytesPayload{std::move(*decoded)};
  } else if (const std::string* args = string_field(parsed, "args")) {
    call.args = ipc::JsonArgs{*args};
  }
  return call;
}

std::string bridge_reply(const Result<std::string>& answer) {
  // The answer is inserted verbatim, so it must already be JSON text.
  if (answer) return "{\"ok\":true,\"value\":" + *answer + "}";
  nlohmann::ordered_json reply = {{"ok", false}, {"error", answer.error()}};
  // The replace handler substitutes invalid UTF-8 in the error text instead of throwing during
  // dump.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace velmaris::shell
