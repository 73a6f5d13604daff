#include "shell/web/request_head.h"

namespace velmaris::shell::web {
namespace {

constexpr std::string_view kCrlf = "\r\n";
constexpr std::string_view kEnd = "\r\n\r\n";
constexpr std::size_t kMaxRequestLine = kMaxRequestTarget + kRequestLineSlack;

// The status for a request line that went past its bound: 414 when what
// runs past it is the target (a method and a space came first, and no space
// ends the target within its bound), 400 otherwise.
int long_request_line_status(std::string_view line) {
  const std::size_t method_end = line.find(' ');
  if (method_end == std::string_view::npos || method_end == 0 || method_end > kRequestLineSlack) return 400;
  const std::size_t target_end = line.find(' ', method_end + 1);
  const std::size_t target_length =
      (target_end == std::string_view::npos ? line.size() : target_end) - (method_end + 1);
  return target_length > kMaxRequestTarget ? 414 : 400;
}

HeadScan refused(int status) { return {.state = HeadScan::State::kRefused, .length = 0, .status = status}; }

}  // namespace

HeadScan RequestHeadScanner::scan(std::string_view received) {
  if (line_end_ == std::string_view::npos) {
    const std::size_t from = scanned_ == 0 ? 0 : scanned_ - 1;
    line_end_ = received.find(kCrlf, from);
    if (line_end_ == std::string_view::npos) {
      scanned_ = received.size();
      if (received.size() > kMaxRequestLine) return refused(long_request_line_status(received));
      return {};
    }
    const std::string_view line = received.substr(0, line_end_);
    if (line_end_ > kMaxRequestLine || long_request_line_status(line) == 414) {
      return refused(long_request_line_status(line));
    }
    scanned_ = line_end_;
  }
  // The blank line may follow the request line at once.
  const std::size_t from = scanned_ < line_end_ + 3 ? line_end_ : scanned_ - 3;
  const std::size_t end = received.find(kEnd, from);
  if (end == std::string_view::npos || end + kEnd.size() > kMaxRequestHead) {
    scanned_ = received.size();
    if (received.size() >= kMaxRequestHead) return refused(431);
    return {};
  }
  const std::size_t length = end + kEnd.size();
  if (has_folded_line(received.substr(line_end_ + kCrlf.size(), length - line_end_ - kCrlf.size()))) {
    return refused(400);
  }
  return {.state = HeadScan::State::kComplete, .length = length, .status = 0};
}

bool has_folded_line(std::string_view field_lines) {
  std::size_t line = 0;
  while (line < field_lines.size()) {
    if (field_lines[line] == ' ' || field_lines[line] == '\t') return true;
    const std::size_t end = field_lines.find(kCrlf, line);
    // The blank line ends the section: what follows it (a body, a next
    // request) is no field line.
    if (end == std::string_view::npos || end == line) return false;
    line = end + kCrlf.size();
  }
  return false;
}

std::string_view trailer_lines(std::string_view last_chunk) {
  const std::size_t size_line_end = last_chunk.find(kCrlf);
  if (size_line_end == std::string_view::npos) return {};
  return last_chunk.substr(size_line_end + kCrlf.size());
}

}  // namespace velmaris::shell::web
