#include "virtualdj/path_repair.h"

#include <optional>
#include <utility>

#include "core/atomic_file_writer.h"
#include "core/text/utf8_lossy.h"
#include "virtualdj/attribute_text.h"
#include "virtualdj/database_file.h"
#include "virtualdj/database_lines.h"
#include "virtualdj/drive_path_forms.h"

namespace velmaris::virtualdj {
namespace {

// The rewritten text goes to the new database in pieces of about this size.
constexpr std::size_t kPieceBytes = 1 << 20;

// One form in which a mapping matches: the decoded prefix a value must begin
// with, and the attribute text that replaces `FilePath="{that prefix}`.
struct MatchForm {
  std::string old_prefix;
  std::string new_opening;  // `FilePath="` and the encoded new prefix
};

// The mappings' forms, in list order: each usable mapping as given, then in
// the drive's /Volumes form where it has one.
std::vector<MatchForm> match_forms(const std::vector<PathMapping>& mappings, const DrivePathForms& forms) {
  std::vector<MatchForm> prepared;
  for (const PathMapping& mapping : mappings) {
    const auto encoded = encode_attribute_text(mapping.new_prefix);
    if (!encoded) continue;
    prepared.push_back({mapping.old_prefix, std::string(kFilePathOpening) + *encoded});
    auto old_volumes = forms.volumes_form(mapping.old_prefix);
    const auto new_volumes = forms.volumes_form(mapping.new_prefix);
    if (!old_volumes || !new_volumes) continue;
    const auto encoded_volumes = encode_attribute_text(*new_volumes);
    if (encoded_volumes) {
      prepared.push_back({std::move(*old_volumes), std::string(kFilePathOpening) + *encoded_volumes});
    }
  }
  return prepared;
}

// Appends `line` with every `from` replaced by `to`.
void append_replaced(std::string& out, std::string_view line, std::string_view from, std::string_view to) {
  std::size_t position = 0;
  for (std::size_t found; (found = line.find(from, position)) != std::string_view::npos;
       position = found + from.size()) {
    out.append(line.substr(position, found - position));
    out.append(to);
  }
  out.append(line.substr(position));
}

class LineRewriter {
 public:
  LineRewriter(fs::FileSystem& file_system, std::vector<MatchForm> forms, DrivePathForms drive)
      : file_system_(file_system), forms_(std::move(forms)), drive_(std::move(drive)) {}

  // Appends the line, rewritten when a mapping covers its value.
  void rewrite(std::string_view line, std::string& out) {
    const auto value = file_path_value(line);
    if (!value) {
      out.append(line);
      return;
    }
    // Most values hold no reference: then the raw text is the decoded one.
    const bool plain = value->raw.find('&') == std::string_view::npos;
    const std::string decoded = plain ? std::string() : decode_attribute_text(value->raw);
    const std::string_view path = plain ? value->raw : std::string_view(decoded);
    for (const MatchForm& form : forms_) {
      if (!path.starts_with(form.old_prefix)) continue;
      const auto rest = plain ? std::optional<std::size_t>(form.old_prefix.size())
                              : raw_length_of_decoded_prefix(value->raw, form.old_prefix.size());
      // A prefix ending inside a character (not valid UTF-8) would cut it.
      if (!rest || (*rest < value->raw.size() && (static_cast<unsigned char>(value->raw[*rest]) & 0xC0) == 0x80)) {
        continue;
      }
      old_attribute_.assign(kFilePathOpening).append(value->raw).push_back('"');
      new_attribute_.assign(form.new_opening).append(value->raw.substr(*rest)).push_back('"');
      append_replaced(out, line, old_attribute_, new_attribute_);
      ++result_.paths_updated;
      return;
    }
    out.append(line);
    if (!exists(file_system_, drive_.local_path(path))) ++result_.paths_not_found;
  }

  PathFixResult& result() { return result_; }

 private:
  fs::FileSystem& file_system_;
  std::vector<MatchForm> forms_;
  DrivePathForms drive_;
  PathFixResult result_;
  std::string old_attribute_;
  std::string new_attribute_;
};

}  // namespace

Result<PathFixResult> fix_virtualdj_paths(fs::FileSystem& file_system, std::string_view drive_path,
                                          const std::vector<PathMapping>& mappings,
                                          const std::optional<std::filesystem::path>& user_folder) {
  auto found = find_virtualdj_database(file_system, drive_path, user_folder);
  if (!found) return std::unexpected(found.error());
  auto database = follow_links(file_system, *found);
  if (!database) return Err("Failed to read database.xml: {}", database.error());
  auto reader = DatabaseReader::open(file_system, *database);
  if (!reader) return std::unexpected(reader.error());

  // The backup and the new database are written as the database is read, each
  // to a temporary file; a failure stops that writing, and reading goes on so
  // that a read failure, which comes first, is still the one reported.
  std::filesystem::path backup = *database;
  backup.replace_extension(".xml.bak");
  std::optional<std::string> backup_error;
  std::optional<std::string> write_error;
  auto backup_out = AtomicFileWriter::create(file_system, backup);
  if (!backup_out) backup_error = backup_out.error();
  std::optional<AtomicFileWriter> database_out;
  if (!backup_error) {
    auto created = AtomicFileWriter::create(file_system, *database);
    if (created) {
      database_out.emplace(std::move(*created));
    } else {
      write_error = created.error();
    }
  }

  const DrivePathForms drive(drive_path);
  LineRewriter rewriter(file_system, match_forms(mappings, drive), drive);
  std::string piece;
  piece.reserve(kPieceBytes + 64 * 1024);
  const auto write_piece = [&] {
    if (auto written = database_out->append(piece); !written) write_error = written.error();
    piece.clear();
  };
  const auto back_up = [&](std::string_view bytes) {
    if (backup_error) return;
    if (auto written = backup_out->append(bytes); !written) backup_error = written.error();
  };
  const auto rewrite = [&](const DatabaseLine& line) {
    if (backup_error || write_error) return;
    rewriter.rewrite(line.text, piece);
    if (line.ends_with_line_feed) piece.push_back('\n');
    if (piece.size() >= kPieceBytes) write_piece();
  };
  if (auto read = reader->read(back_up, rewrite); !read) return std::unexpected(read.error());

  // The backup is in place and durable before the database is replaced.
  if (!backup_error) {
    if (auto committed = backup_out->commit(); !committed) backup_error = committed.error();
  }
  if (backup_error) return Err("Failed to create backup: {}", *backup_error);
  if (!write_error) write_piece();
  if (!write_error) {
    if (auto committed = database_out->commit(); !committed) write_error = committed.error();
  }
  if (write_error) return Err("Failed to write updated database.xml: {}", *write_error);

  PathFixResult result = std::move(rewriter.result());
  result.backup_path = text::utf8_lossy(backup.string());
  return result;
}

}  // namespace velmaris::virtualdj
