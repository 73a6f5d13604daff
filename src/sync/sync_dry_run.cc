#include "sync/sync_dry_run.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/report_format.h"
#include "core/text/utf8_lossy.h"
#include "core/text/white_space.h"
#include "sync/destination_inside_source.h"
#include "sync/rsync_paths.h"
#include "sync/sync_log_count.h"

namespace velmaris::sync {
namespace {

constexpr std::string_view kCountLines[] = {"Number of files transferred:", "Number of regular files transferred:"};
constexpr std::string_view kSizeLines[] = {"Total file size:", "Total transferred file size:"};
constexpr std::string_view kListedLine = "Number of files:";
constexpr std::string_view kUnitLetters = "KMGTP";  // 1000^1 .. 1000^5

// Calls `take` with each line of `text` (a line ends at a line feed; one
// carriage return before it is dropped).
void for_each_line(std::string_view text, const auto& take) {
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    take(line);
  }
}

bool starts_with_any(std::string_view line, const auto& prefixes) {
  for (const std::string_view prefix : prefixes) {
    if (line.starts_with(prefix)) return true;
  }
  return false;
}

// The text after the line's first colon, up to its next colon.
std::string_view figure_text(std::string_view line) {
  std::string_view rest = line.substr(line.find(':') + 1);
  return rest.substr(0, rest.find(':'));
}

std::string without_commas(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != ',') out += c;
  }
  return out;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// An unsigned decimal with an optional leading "+", nothing else.
std::optional<std::uint64_t> read_plain_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (!all_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Digits, an optional fraction and a unit letter: "2.50M" → 2,500,000.
std::optional<std::uint64_t> read_unit_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::size_t unit = kUnitLetters.find(text.back());
  if (unit == std::string_view::npos) return std::nullopt;
  text.remove_suffix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (!all_digits(whole) || (point != std::string_view::npos && !all_digits(fraction))) return std::nullopt;

  // whole.fraction × 1000^(unit + 1), truncated. rsync writes a few digits;
  // with at most 22 the product stays exact in 128 bits.
  const std::string digits = std::string(whole) + std::string(fraction);
  if (digits.size() > 22) return std::nullopt;
  unsigned __int128 value = 0;
  for (const char digit : digits) value = value * 10 + static_cast<unsigned>(digit - '0');
  for (std::size_t i = 0; i <= unit; ++i) value *= 1000;
  for (std::size_t i = 0; i < fraction.size(); ++i) value /= 10;
  if (value > UINT64_MAX) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

std::uint64_t read_count(std::string_view line) {
  return read_plain_number(without_commas(text::trim_white_space(figure_text(line)))).value_or(0);
}

// The figure's first word, up to the first white space (rsync writes ASCII
// here), without commas.
std::string first_word(std::string_view line) {
  std::string_view rest = text::trim_white_space(figure_text(line));
  const std::size_t blank = rest.find_first_of(" \t\n\v\f\r");
  return without_commas(rest.substr(0, blank));
}

std::uint64_t read_size(std::string_view line) {
  const std::string word = first_word(line);
  if (std::optional<std::uint64_t> plain = read_plain_number(word)) return *plain;
  return read_unit_number(word).value_or(0);
}

// rsync's exit statuses for a run that went through with some entries left
// out: 23 (not read), 24 (vanished).
bool left_entries_out(const process::ProcessOutput& output) { return output.exit_code == 23 || output.exit_code == 24; }

// The OS text of a runner's "Failed to run rsync: {}".
std::string start_failure_reason(const std::string& error) {
  constexpr std::string_view kPrefix = "Failed to run rsync: ";
  return error.starts_with(kPrefix) ? error.substr(kPrefix.size()) : error;
}

}  // namespace

DryRunFigures read_dry_run_statistics(std::string_view output) {
  DryRunFigures figures;
  for_each_line(output, [&figures](std::string_view line) {
    if (starts_with_any(line, kCountLines)) {
      figures.files_to_transfer = read_count(line);
    } else if (starts_with_any(line, kSizeLines)) {
      figures.total_size_bytes = read_size(line);
    } else if (line.starts_with(kListedLine)) {
      figures.files_listed = read_plain_number(first_word(line)).value_or(0);
    }
  });
  return figures;
}

Result<SyncDryRun> sync_dry_run(fs::FileSystem& file_system, process::ProcessRunner& runner, std::string_view source,
                                std::string_view destination) {
  if (Status outside = check_no_overlap(file_system, source, destination); !outside) {
    return Err(std::move(outside.error()));
  }
  Result<process::ProcessOutput> output =
      runner.run({"rsync", "-8", "-avhn", "--stats", "--", rsync_source_argument(source),
                  rsync_path_argument(destination)},
                 rsync_environment());
  if (!output) return Err("Failed to run rsync dry-run: {}", start_failure_reason(output.error()));
  const auto failed = [&output] { return Err("rsync dry-run failed: {}", text::utf8_lossy(output->standard_error)); };
  if (!output->success() && !left_entries_out(*output)) return failed();

  const std::string streams[] = {text::utf8_lossy(output->standard_error),
                                 text::utf8_lossy(output->standard_output)};
  const DryRunFigures figures = read_dry_run_statistics(streams[1]);
  // Nothing listed: not even the source folder could be read.
  if (!output->success() && figures.files_listed == 0) return failed();
  SyncDryRun dry_run;
  // The lines about single entries; rsync's closing lines only when it wrote
  // none of those.
  for (const bool closing : {false, true}) {
    for (const std::string& stream : streams) {
      for_each_line(stream, [&dry_run, closing](std::string_view line) {
        const std::string_view trimmed = text::trim_white_space(line);
        if (!is_rsync_error_line(trimmed) || is_rsync_closing_line(trimmed) != closing) return;
        ++dry_run.error_line_count;
        if (dry_run.error_lines.size() < kDryRunErrorLines) dry_run.error_lines.emplace_back(trimmed);
      });
    }
    if (dry_run.error_line_count > 0) break;
  }
  dry_run.source = std::string(source);
  dry_run.destination = std::string(destination);
  dry_run.files_to_transfer = figures.files_to_transfer;
  dry_run.total_size_bytes = figures.total_size_bytes;
  dry_run.total_size_display = format_size_one_decimal(figures.total_size_bytes);
  return dry_run;
}

}  // namespace velmaris::sync
