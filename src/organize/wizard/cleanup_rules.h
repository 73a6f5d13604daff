#pragma once

// The cleanup survey's fixed tables, as pure functions of a name. Nothing
// configures them.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmaris::organize {

// Whether a drive-root entry's whole name is one of the system junk folders
// ("$RECYCLE.BIN", "$UGM", "System Volume Information", ".Spotlight-V100",
// ".Trashes", ".TemporaryItems", ".fseventsd"); exact, with letter case.
bool is_junk_folder_name(std::string_view name);

// Whether a file name marks an unfinished download: the text after its last
// "." (the whole name when it has none) is exactly "crdownload", "part",
// "tmp" or "download", with letter case. Hidden names are not excluded.
bool is_partial_download(std::string_view name);

// A loose file's extension: the Unicode lower case of the text after the
// last "." of its name, or of the whole name when it has no ".".
std::string loose_file_extension(std::string_view name);

// The folder suggested for a loose file by its lower-cased extension:
// "Music Videos", "Audio", "Karaoke", "Images", "Documents", else "Other".
std::string_view suggested_folder_for(std::string_view extension);

// SIMILAR_FOLDER_KEYWORDS in table order: "karaoke", "video", "music",
// "country", "top 40", "bingo", "desktop", "vj".
std::span<const std::string_view> similar_folder_keyword_table();

// The keywords of SIMILAR_FOLDER_KEYWORDS contained in a lower-cased folder
// name, in table order.
std::vector<std::string_view> similar_folder_keywords(std::string_view lower_name);

// The reason of the first stale pattern the lower-cased name contains.
std::optional<std::string_view> stale_folder_reason(std::string_view lower_name);

// The reason of the first non-DJ pattern the lower-cased name contains.
std::optional<std::string_view> non_dj_folder_reason(std::string_view lower_name);

// The corrected name for a folder whose lower-cased name holds a known
// misspelling (the first of the table that it holds): every occurrence in
// `name`, whatever its letter case, is replaced by the correction, as written
// in the table for an all-lower or all-upper occurrence ("VIRUTAL" gives
// "virtual"), with its first letter in the case of the occurrence's first
// letter for a mixed one ("Virutal" gives "Virtual", "vIRUTAL" "virtual",
// "Vjstreet_test" "VJStreet_Test"). nullopt when the lower-cased name holds
// no misspelling, or when the correction leaves the name as it is (a folder
// already named "VJStreet_Test"): a fix always changes the name.
std::optional<std::string> typo_suggestion(std::string_view name, std::string_view lower_name);

struct OutdatedFormatRule {
  std::string_view extension;
  std::string_view suggested_format;
  std::string_view reason;
};

// OUTDATED_FORMATS in table order: wma, flv, mpg, avi, wmv.
const std::vector<OutdatedFormatRule>& outdated_format_rules();

}  // namespace velmaris::organize
