/*
 * Scripted HttpsClient for tests: each address in answers maps to a body that get feeds to the
 * sink in 7-byte pieces, counting requests and keeping the last deadline per address. An unknown
 * address gives "status 404", and a body over max_bytes is refused before the sink starts.
 */
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "updater/https_client.h"

namespace velmaris::updater {

// Serves fixed bodies by address; can stop a body half way.
class FakeHttps final : public HttpsClient {
 public:
  struct Answer {
    std::string body;
    bool announce_length = true;
    std::optional<std::size_t> fail_after;  // bytes sent before the connection drops
  };
  std::map<std::string, Answer> answers;
  static Answer body(std::string text) {
    Answer answer;
    answer.body = std::move(text);
    return answer;
  }
  int requests = 0;
  std::map<std::string, Deadline> deadlines;  // the last one each address was asked with

  Status get(const std::string& url, std::uint64_t max_bytes, const Deadline& deadline, const BodySink& sink) override {
    ++requests;
    deadlines[url] = deadline;
    const auto it = answers.find(url);
    if (it == answers.end()) return Err("status 404");
    const Answer& answer = it->second;
    if (answer.body.size() > max_bytes) return Err("larger than {} bytes", max_bytes);
    if (sink.started)
      sink.started(answer.announce_length ? std::optional<std::uint64_t>(answer.body.size()) : std::nullopt);
    // With fail_after 10 on a 20-byte body, pieces of 7 and 3 bytes go out and the call then fails
    // with "Read"; a sink returning false ends it with "Canceled".
    const std::size_t end = answer.fail_after.value_or(answer.body.size());
    for (std::size_t at = 0; at < end; at += 7) {
      if (!sink.chunk(std::string_view(answer.body).substr(at, std::min<std::size_t>(7, end - at)))) {
        return Err("Canceled");
      }
    }
    if (answer.fail_after) return Err("Read");
    return Ok();
  }
};

}  // namespace velmaris::updater
