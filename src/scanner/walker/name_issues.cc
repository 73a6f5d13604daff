/*
 * Builds the naming warnings a scan reports: folder-name rules on spaces and dots, file-name rules
 * on Unicode normalization and shell-dangerous characters, and not_scanned notices for what a walk
 * left out. Each rule appends one FolderWarning carrying the path text, the whole name and a
 * description. File and not_scanned descriptions quote the name through truncate_chars, which
 * counts decoded code points rather than bytes.
 */
#include "scanner/walker/name_issues.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"
#include "core/text/utf8_lossy.h"
#include "scanner/parser/filename_parser.h"

namespace velmaris {

std::string_view folder_issue_text(FolderIssue issue) {
  // Indexed by the enumerator's value, so the entries must stay in FolderIssue's declaration
  // order; kNotScanned, the ninth enumerator, reads index 8.
  static constexpr std::array<std::string_view, 9> kTexts = {
      "trailing_space", "leading_space",      "trailing_dot",          "leading_dot",
      "double_space",   "special_characters", "unicode_normalization", "shell_dangerous",
      "not_scanned",
  };
  return kTexts[static_cast<std::size_t>(issue)];
}

}  // namespace velmaris

namespace velmaris::scanner {
namespace {

constexpr std::size_t kDescribedChars = 60;

// True when every byte is below 0x80; append_name_issues uses it to skip both normalizations for
// plain ASCII names.
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void add(std::vector<FolderWarning>& out, std::string_view path_text, std::string_view name, FolderIssue issue,
         std::string description) {
  out.push_back(FolderWarning{std::string(path_text), std::string(name), issue, std::move(description)});
}

}  // namespace

void append_folder_name_issues(std::string_view path_text, std::string_view name, std::vector<FolderWarning>& out) {
  // An invalid name is skipped whole, so none of the five rules is ever judged on raw bytes.
  if (!text::is_valid_utf8(name)) return;
  // The rules are independent, so one name can yield several warnings: " a " gets both
  // trailing_space and leading_space.
  if (name.ends_with(' ')) {
    add(out, path_text, name, FolderIssue::kTrailingSpace,
        fmt::format("Folder '{}' has a trailing space \u2014 causes rsync failures and scripting issues",
                    trim_white_space(name)));
  }
  if (name.starts_with(' ')) {
    add(out, path_text, name, FolderIssue::kLeadingSpace,
        fmt::format("Folder '{}' has a leading space", trim_white_space(name)));
  }
  if (name.ends_with('.')) {
    add(out, path_text, name, FolderIssue::kTrailingDot,
        fmt::format("Folder '{}' has a trailing dot \u2014 can cause cross-platform issues", name));
  }
  if (name.starts_with('.')) {
    add(out, path_text, name, FolderIssue::kLeadingDot,
        fmt::format("Folder '{}' starts with a dot \u2014 may be hidden/unintentional", name));
  }
  if (name.find("  ") != std::string_view::npos) {
    add(out, path_text, name, FolderIssue::kDoubleSpace, fmt::format("Folder '{}' contains double spaces", name));
  }
}

void append_name_issues(std::string_view name, std::string_view path_text, std::vector<FolderWarning>& out) {
  if (name.empty()) return;
  // An ASCII name is its own NFC and NFD form.
  if (!is_ascii(name)) {
    const std::string nfc = text::to_nfc(name);
    // Warns only when the name is not already NFC and the two forms differ. A decomposed "e +
    // combining acute" differs from its NFC and warns; the precomposed form equals its NFC and
    // passes.
    if (nfc != text::to_nfd(name) && name != nfc) {
      add(out, path_text, name, FolderIssue::kUnicodeNormalization,
          fmt::format("File '{}' has unicode normalization issues (NFC/NFD mismatch) \u2014 may fail during "
                      "move/copy operations",
                      truncate_chars(name)));
    }
  }
  std::string dangerous;
  // Loops over the table rather than the name, so each character is listed once and in table
  // order: "a}b|c|" gives "|}".
  for (char c : kShellDangerousChars) {
    if (name.find(c) != std::string_view::npos) dangerous += c;
  }
  if (!dangerous.empty()) {
    add(out, path_text, name, FolderIssue::kShellDangerous,
        fmt::format("File '{}' contains shell-dangerous characters: {} \u2014 may cause script failures",
                    truncate_chars(name), dangerous));
  }
}

std::vector<FolderWarning> check_name_issues(std::string_view name, std::string_view path_text) {
  std::vector<FolderWarning> warnings;
  append_name_issues(name, path_text, warnings);
  return warnings;
}

// PATH_MAX comes from <climits>; the result is only the reason phrase that not_scanned_warning
// puts after the dash.
std::string path_too_long_reason() { return fmt::format("its path is {} bytes or longer", PATH_MAX); }

FolderWarning not_scanned_warning(std::string_view path_text, std::string_view name, Unscanned what,
                                  std::string_view reason) {
  // kFolder and kFolderInPart both read "Folder"; only kFolderInPart adds " in full" after "was
  // not scanned".
  const std::string_view kind = what == Unscanned::kFile ? "File" : what == Unscanned::kItem ? "Item" : "Folder";
  const std::string_view extent = what == Unscanned::kFolderInPart ? " in full" : "";
  return FolderWarning{std::string(path_text), std::string(name), FolderIssue::kNotScanned,
                       fmt::format("{} '{}' was not scanned{} \u2014 {}", kind, truncate_chars(name), extent, reason)};
}

std::string truncate_chars(std::string_view text) {
  std::size_t offset = 0;
  // Advances by each decoded code point's byte length, stopping after 60 characters or at the end.
  // A 100-byte name of 50 two-byte characters is returned whole, since 50 < 60.
  for (std::size_t chars = 0; chars < kDescribedChars && offset < text.size(); ++chars) {
    offset += text::decode_first_code_point(text.substr(offset)).length;
  }
  return std::string(text.substr(0, offset));
}

}  // namespace velmaris::scanner
