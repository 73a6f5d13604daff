/*
 * Reads an exported profile as a stream through nlohmann's SAX parser, so the files array is never
 * held whole. ProfileHandler tracks which slot the next value fills. It reads header members
 * straight into the summary, builds one file element at a time, converts it to an ExportedFile and
 * hands it to the caller's sink. The root may be an object or an array, and the handler tracks
 * both forms. read_exported_profile opens only regular files and runs the parse. It then ranks
 * errors: a sink rejection first, then read and UTF-8 faults after draining the source, then parse
 * faults.
 */
#include "profiles/exported_profile_reader.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "core/json/file_text_source.h"
#include "core/json/read_error.h"
#include "core/json/value_builder.h"

namespace velmaris::profiles {
namespace {

constexpr const char* kNotUtf8 = "stream did not contain valid UTF-8";

// What the next value of the document is for.
enum class Slot {
  kRoot,     // the ExportedProfile itself
  kNone,     // nothing: a key comes first
  kHeader,   // the header member `header_member_`
  kFiles,    // the `files` member
  kFile,     // an element of `files`
  kIgnored,  // a member of another name, or an element past the last
};

// Follows nlohmann's SAX events through one ExportedProfile. Only one file
// element is ever built as a Value (to be read by the record reader); the
// header members are read as they come and everything else is skipped.
class ProfileHandler {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  // Keeps references only; the source and sink must outlive the handler.
  ProfileHandler(const json::FileTextSource& source, const ExportedFileSink& sink) : source_(source), sink_(sink) {}

  bool null() { return scalar(json::Value(), false); }
  bool boolean(bool value) { return scalar(json::Value(value), false); }
  // Numbers pass true so that scalar() reports their position before the lexer's lookahead
  // character.
  bool number_integer(number_integer_t value) { return scalar(json::Value(value), true); }
  bool number_unsigned(number_unsigned_t value) { return scalar(json::Value(value), true); }
  bool number_float(number_float_t value, const string_t&) { return scalar(json::Value(value), true); }
  bool string(string_t& value) { return scalar(json::Value(std::move(value)), false); }
  bool binary(binary_t&) { return false; }  // never produced by JSON text

  bool start_object(std::size_t) { return start(true); }
  bool end_object() { return end(true); }
  bool start_array(std::size_t) { return start(false); }
  bool end_array() { return end(false); }
  bool key(string_t& key);

  // Returning false makes nlohmann stop the parse; the recorded error carries the parser's
  // message.
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
    fail(ProfileReadError::Kind::kParse, json::parser_message(error.what()));
    return false;
  }

  const std::optional<ProfileReadError>& error() const { return error_; }
  ExportedProfileSummary& summary() { return summary_; }

 private:
  bool scalar(json::Value&& value, bool number);
  bool start(bool object);
  bool end(bool object);
  bool member_done();
  bool file_done(json::Value&& element);
  bool profile_done();
  Status read_header_member(std::size_t index, json::Value&& value);
  Slot slot_of_element(std::size_t index);

  // Each failure overwrites any earlier error and returns false, so a callback can return its
  // result to halt the parse.
  bool fail(ProfileReadError::Kind kind, std::string text) {
    error_ = ProfileReadError{kind, std::move(text)};
    return false;
  }
  // A fault of the document, pointing at where it was found.
  bool fail_at(const std::string& text, json::TextPosition at) {
    return fail(ProfileReadError::Kind::kParse, fmt::format("{} at line {} column {}", text, at.line, at.column));
  }
  bool fail_here(const std::string& text) { return fail_at(text, source_.position()); }

  const json::FileTextSource& source_;
  const ExportedFileSink& sink_;

  Slot next_ = Slot::kRoot;
  std::size_t header_member_ = 0;
  // Stays kNone until the root opens. The root's kind then decides how member_done moves on.
  enum class Form { kNone, kObject, kArray } form_ = Form::kNone;
  // One flag per header member, plus the last for files (index kHeaderMembers.size()).
  std::array<bool, kExportedProfileMembers> seen_{};  // object form
  std::size_t elements_ = 0;                          // array form: elements begun
  // Tells the closing of the files array apart from the closing of the root.
  bool in_files_ = false;
  std::size_t depth_ = 0;       // open arrays and objects of the document
  // While above zero, every event is swallowed until the ignored container closes.
  std::size_t skip_depth_ = 0;  // open containers of an ignored value
  // A depth above zero means events belong to a file element under construction.
  json::ValueBuilder element_;  // the file element being built
  ExportedProfileSummary summary_;
  std::optional<ProfileReadError> error_;
};

bool ProfileHandler::key(string_t& key) {
  if (skip_depth_ > 0) return true;
  // Keys inside a file element belong to the builder, not to the profile.
  if (element_.depth() > 0) return element_.key(key);
  // Directly in the ExportedProfile object.
  std::size_t member = kExportedProfileMembers;
  // Starts at the sentinel kExportedProfileMembers. A key that matches no header name and is not
  // "files" keeps it and is ignored.
  for (std::size_t i = 0; i < kHeaderMembers.size(); ++i) {
    if (kHeaderMembers[i].key == key) member = i;
  }
  if (key == kFilesKey) member = kHeaderMembers.size();
  if (member == kExportedProfileMembers) {
    next_ = Slot::kIgnored;
    return true;
  }
  // Only known members are flagged, so unknown keys may repeat freely.
  if (seen_[member]) return fail_here(json::duplicate_field(key));
  seen_[member] = true;
  if (member == kHeaderMembers.size()) {
    next_ = Slot::kFiles;
  } else {
    next_ = Slot::kHeader;
    header_member_ = member;
  }
  return true;
}

// Maps array-form positions to slots: 0 to 9 are header members in table order, 10 is files, and
// anything beyond is ignored. Example: index 3 selects total_files.
Slot ProfileHandler::slot_of_element(std::size_t index) {
  if (index < kHeaderMembers.size()) {
    header_member_ = index;
    return Slot::kHeader;
  }
  if (index == kHeaderMembers.size()) return Slot::kFiles;
  return Slot::kIgnored;
}

Status ProfileHandler::read_header_member(std::size_t index, json::Value&& value) {
  const HeaderMember& member = kHeaderMembers[index];
  if (member.text != nullptr) {
    // A non-string value, such as a number for scan_id, fails with the record reader's message.
    Result<std::string> text = json::read<std::string>(std::move(value));
    if (!text) return Err(std::move(text.error()));
    summary_.header.*member.text = std::move(*text);
  } else {
    // Must fit an unsigned 64-bit integer; a negative number or a string for total_files fails.
    Result<std::uint64_t> count = json::read<std::uint64_t>(std::move(value));
    if (!count) return Err(std::move(count.error()));
    summary_.header.*member.count = *count;
  }
  return Ok();
}

bool ProfileHandler::scalar(json::Value&& value, bool number) {
  // Scalars inside an ignored value are dropped.
  if (skip_depth_ > 0) return true;
  if (element_.depth() > 0) {
    // The builder takes any value; the number kinds and strings are moved.
    switch (value.kind()) {
      case json::Value::Kind::kNull:
        return element_.null();
      case json::Value::Kind::kBool:
        return element_.boolean(value.as_bool());
      case json::Value::Kind::kSigned:
        return element_.number_integer(value.as_signed());
      case json::Value::Kind::kUnsigned:
        return element_.number_unsigned(value.as_unsigned());
      case json::Value::Kind::kFloat:
        return element_.number_float(value.as_float(), {});
      case json::Value::Kind::kString:
        return element_.string(value.as_string());
      default:
        return false;
    }
  }
  const json::TextPosition at = number ? source_.position_before_lookahead() : source_.position();
  switch (next_) {
    case Slot::kRoot:
      // A bare scalar as the whole document is a type error against "struct ExportedProfile".
      return fail_at(json::invalid_type(value, kExportedProfileExpected), at);
    case Slot::kHeader:
      if (Status read = read_header_member(header_member_, std::move(value)); !read) return fail_at(read.error(), at);
      return member_done();
    case Slot::kFiles:
      // A scalar where the files array belongs is a type error.
      return fail_at(json::invalid_type(value, json::expected_name<std::vector<ExportedFile>>()), at);
    case Slot::kFile:
      // A scalar element of files is passed as a whole element, and the record reader decides
      // whether it forms an ExportedFile.
      return file_done(std::move(value));
    case Slot::kIgnored:
      // An ignored scalar ends its member at once; an ignored container ends only when it closes.
      return member_done();
    case Slot::kNone:
      break;
  }
  return false;  // the parser sends no value where a key is due
}

bool ProfileHandler::start(bool object) {
  // Checked before counting. The limit covers every container of the document, including ignored
  // ones and those inside file elements.
  if (depth_ >= static_cast<std::size_t>(json::kMaxDepth)) {
    return fail(ProfileReadError::Kind::kParse, "recursion limit exceeded");
  }
  ++depth_;
  // Ignored containers are only counted so that end() can find where they close.
  if (skip_depth_ > 0) {
    ++skip_depth_;
    return true;
  }
  if (element_.depth() > 0) return object ? element_.start_object(0) : element_.start_array(0);
  const std::string_view found = object ? "map" : "sequence";
  switch (next_) {
    case Slot::kRoot:
      form_ = object ? Form::kObject : Form::kArray;
      // The object form waits for a key. The array form's first element is header member 0,
      // version.
      next_ = object ? Slot::kNone : slot_of_element(0);
      return true;
    case Slot::kHeader: {
      const HeaderMember& member = kHeaderMembers[header_member_];
      const std::string_view expected =
          member.text != nullptr ? json::expected_name<std::string>() : json::expected_name<std::uint64_t>();
      // A container where a header member belongs fails, naming the type that member needs.
      return fail_here(json::invalid_type_text(found, expected));
    }
    case Slot::kFiles:
      // An object in place of files is rejected; only an array opens the element stream.
      if (object) return fail_here(json::invalid_type_text(found, json::expected_name<std::vector<ExportedFile>>()));
      in_files_ = true;
      next_ = Slot::kFile;
      return true;
    case Slot::kFile:
      // A container opening directly in files starts a new element and lifts the builder to depth
      // 1.
      return object ? element_.start_object(0) : element_.start_array(0);
    case Slot::kIgnored:
      // Counts the ignored container itself; its nested containers raise the count further.
      skip_depth_ = 1;
      return true;
    case Slot::kNone:
      break;
  }
  return false;
}

bool ProfileHandler::end(bool object) {
  --depth_;
  if (skip_depth_ > 0) {
    // When the outermost ignored container closes, the member it stood for is finished.
    if (--skip_depth_ == 0) return member_done();
    return true;
  }
  if (element_.depth() > 0) {
    if (object) {
      element_.end_object();
    } else {
      element_.end_array();
    }
    // The builder back at depth zero means a whole element is built. It is converted and handed on
    // right away, then the builder is reused for the next element.
    if (element_.depth() == 0) return file_done(element_.take_root());
    return true;
  }
  // Only the files array can close here while in_files_ is set. Anything else closing at this
  // level is the root.
  if (in_files_) {
    in_files_ = false;
    return member_done();
  }
  return profile_done();
}

// After the value of a member (object form) or an element (array form) of
// the ExportedProfile.
bool ProfileHandler::member_done() {
  if (form_ == Form::kArray) {
    // Example: after the tenth header element, elements_ becomes 10 and the next slot is files.
    ++elements_;
    next_ = slot_of_element(elements_);
  } else {
    next_ = Slot::kNone;
  }
  return true;
}

bool ProfileHandler::file_done(json::Value&& element) {
  // A key repeated inside one file element fails the whole read.
  Result<ExportedFile> file = json::read<ExportedFile>(std::move(element), json::DuplicateKeys::kFail);
  if (!file) return fail_here(file.error());
  // Counted before the sink runs, so a rejected file is still included in the count.
  ++summary_.file_count;
  // A sink refusal becomes kRejected and halts the parse.
  if (Status taken = sink_(std::move(*file)); !taken) return fail(ProfileReadError::Kind::kRejected, taken.error());
  return true;
}

bool ProfileHandler::profile_done() {
  if (form_ == Form::kObject) {
    // Reports the first missing member in table order, with files checked last. Example: an object
    // holding only version and files reports drive_name.
    for (std::size_t i = 0; i < kExportedProfileMembers; ++i) {
      if (seen_[i]) continue;
      return fail_here(json::missing_field(i < kHeaderMembers.size() ? kHeaderMembers[i].key : kFilesKey));
    }
    return true;
  }
  // The array form needs exactly 11 elements. With 10 it reports too few; with 12 the extra
  // element is parsed as ignored, then rejected here.
  if (elements_ < kExportedProfileMembers) {
    return fail_here(json::invalid_length_of(elements_, kExportedProfileExpected, kExportedProfileMembers));
  }
  if (elements_ > kExportedProfileMembers) return fail_here(json::invalid_length(elements_, "fewer elements in array"));
  return true;
}

}  // namespace

std::expected<ExportedProfileSummary, ProfileReadError> read_exported_profile(fs::FileSystem& file_system,
                                                                              const std::filesystem::path& file,
                                                                              const ExportedFileSink& sink) {
  // O_NONBLOCK: a FIFO at the path must not hold the reader until something
  // writes to it; only a regular file is read.
  auto opened = file_system.open(file, O_RDONLY | O_NONBLOCK);
  // Open failures keep the file system's own text as a kRead error.
  if (!opened) return std::unexpected(ProfileReadError{ProfileReadError::Kind::kRead, opened.error().text});
  auto status = file_system.file_status(*opened);
  if (!status) return std::unexpected(ProfileReadError{ProfileReadError::Kind::kRead, status.error().text});
  // Directories, FIFOs and other non-regular entries are refused before any parsing.
  if (status->type != fs::FileType::kRegular) {
    return std::unexpected(
        ProfileReadError{ProfileReadError::Kind::kRead, fmt::format("Not a regular file: {}", file.string())});
  }
  json::FileTextSource source(file_system, *opened);
  ProfileHandler handler(source, sink);
  const bool parsed = nlohmann::json::sax_parse(source.begin(), source.end(), &handler);
  // A sink refusal is returned before draining, so later read or encoding faults cannot mask it.
  if (handler.error() && handler.error()->kind == ProfileReadError::Kind::kRejected) {
    return std::unexpected(*handler.error());
  }
  // The source is drained before the checks below, so a read fault or invalid UTF-8 outranks any
  // parse error the handler recorded.
  source.drain();
  if (source.read_error())
    return std::unexpected(ProfileReadError{ProfileReadError::Kind::kRead, *source.read_error()});
  if (!source.valid_utf8()) return std::unexpected(ProfileReadError{ProfileReadError::Kind::kRead, kNotUtf8});
  if (!parsed) {
    if (handler.error()) return std::unexpected(*handler.error());
    // The parse failed without a recorded handler error, so a generic parse message is returned.
    return std::unexpected(ProfileReadError{ProfileReadError::Kind::kParse, "parse error"});
  }
  // Reached only on a full parse; the summary holds the header and the count of files passed to
  // the sink.
  return std::move(handler.summary());
}

}  // namespace velmaris::profiles
