// Databases and mappings drawn at random: the repair never turns a database
// an XML reader accepts into one it refuses, and every attribute reads back
// as the mappings say.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "virtualdj/path_repair.h"
#include "virtualdj/virtualdj_drive_fixture.h"
#include "virtualdj/xml_reader.h"

namespace velmaris::virtualdj {
namespace {

// A piece of an attribute value: as written, and as an XML reader reads it.
struct Piece {
  std::string raw;
  std::string decoded;
};

// Literal '>' and "'" are legal inside a double-quoted value, and references cover '&', '<',
// quotes, tab, LF and CR. The "FilePath=" piece puts the search key inside values, testing that
// only the first match on a line is used.
const std::vector<Piece> kPieces = {
    {"a", "a"},
    {"Z", "Z"},
    {"/", "/"},
    {" ", " "},
    {"-", "-"},
    {".", "."},
    {"\xC3\xA9", "\xC3\xA9"},
    {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
    {">", ">"},
    {"'", "'"},
    {"&amp;", "&"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&quot;", "\""},
    {"&apos;", "'"},
    {"&#38;", "&"},
    {"&#x26;", "&"},
    {"&#233;", "\xC3\xA9"},
    {"&#x9;", "\t"},
    {"&#10;", "\n"},
    {"&#xD;", "\r"},
    {"FilePath=", "FilePath="},
};

// Characters of new prefixes, some of which XML cannot carry.
const std::vector<std::string> kNewCharacters = {
    "n", "/", " ", "&", "<", ">", "\"", "'", "\t", "\n", "\r", "\xC3\xA9", "--", "]]>", "\x01", std::string(1, '\0')};

struct Value {
  std::string raw;
  std::string decoded;
};

// A seeded mt19937 makes each seed reproduce the same document and mappings. Every drawn value is
// remembered so mappings can take prefixes of them, making matches likely.
class RandomDatabase {
 public:
  RandomDatabase(std::uint32_t seed, std::string drive) : random_(seed), drive_(std::move(drive)) {}

  // Uniform in [0, n - 1]; n must be at least 1.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  // A FilePath value; without a literal apostrophe when it goes inside one.
  Value value(bool in_apostrophes) {
    // Roots include the drive's Volumes name GIGS, the drive path itself and "", so drive-aware
    // rewriting and empty values are exercised.
    const std::string roots[] = {"/Volumes/OLD/", "/Volumes/GIGS/", "/o/", drive_ + "/", ""};
    Value v;
    v.raw = v.decoded = roots[below(std::size(roots))];
    // Up to 7 pieces. A skipped apostrophe still uses up its turn, so such values can come out
    // shorter.
    for (std::size_t n = below(8); n > 0; --n) {
      const Piece& piece = kPieces[below(kPieces.size())];
      if (in_apostrophes && piece.raw == "'") continue;
      v.raw += piece.raw;
      v.decoded += piece.decoded;
    }
    values_.push_back(v);
    return v;
  }

  // kNewCharacters includes characters needing references and NUL and \x01, which encoding
  // refuses, so some mappings must be ignored.
  std::string new_prefix() {
    const std::string roots[] = {"/Volumes/NEW/", drive_ + "/Moved/", "", "/n"};
    std::string prefix = roots[below(std::size(roots))];
    for (std::size_t n = below(5); n > 0; --n) prefix += kNewCharacters[below(kNewCharacters.size())];
    return prefix;
  }

  // Draws 1 to 3 mappings. When values exist, three draws in four cut the old prefix from one of
  // them; the rest use fixed roots, which can match nothing.
  std::vector<PathMapping> mappings() {
    std::vector<PathMapping> drawn;
    for (std::size_t n = 1 + below(3); n > 0; --n) {
      std::string old_prefix;
      if (!values_.empty() && below(4) != 0) {
        // A prefix of a drawn value, cut at a character boundary.
        const std::string& decoded = values_[below(values_.size())].decoded;
        std::size_t cut = below(decoded.size() + 1);
        while (cut < decoded.size() && (static_cast<unsigned char>(decoded[cut]) & 0xC0) == 0x80) ++cut;
        old_prefix = decoded.substr(0, cut);
      } else {
        const std::string roots[] = {"/Volumes/OLD", drive_ + "/", "", "/o/&"};
        old_prefix = roots[below(std::size(roots))];
      }
      drawn.push_back({old_prefix, new_prefix()});
    }
    return drawn;
  }

 private:
  std::mt19937 random_;
  std::string drive_;
  std::vector<Value> values_;
};

// std::map orders the attributes by key; brackets keep empty values and spaces visible in a
// failure message.
std::string shown(const std::string& name, const std::map<std::string, std::string>& attributes) {
  std::string text = name;
  for (const auto& [key, value] : attributes) text += " " + key + "=[" + value + "]";
  return text;
}

// An independent prediction of the repaired decoded value of one attribute under the drawn
// mappings.
class Model {
 public:
  Model(std::vector<PathMapping> mappings, std::string drive)
      : mappings_(std::move(mappings)), drive_(std::move(drive)) {}

  // The decoded value after the repair, for a line whose first value is `first`.
  std::string repaired(const Value& value, const Value& first) const {
    // Only a value whose raw text equals the line's first FilePath value is rewritten. Every
    // occurrence on the line is rewritten, but a value that decodes the same while written
    // differently is not.
    if (value.raw != first.raw) return value.decoded;
    const std::string drive_root = drive_ + "/";
    const std::string volumes_root = "/Volumes/GIGS/";
    for (const PathMapping& mapping : mappings_) {
      // A new prefix holding \x01 or NUL cannot be encoded, so that mapping is passed over and a
      // later one may apply.
      if (mapping.new_prefix.find('\x01') != std::string::npos || mapping.new_prefix.find('\0') != std::string::npos) {
        continue;
      }
      // Mappings are tried in list order; the first whose old prefix starts the decoded value
      // wins.
      if (value.decoded.starts_with(mapping.old_prefix)) {
        return mapping.new_prefix + value.decoded.substr(mapping.old_prefix.size());
      }
      // When both prefixes lie under the drive, the mapping also applies to the Volumes form. For
      // example, drive_/Karaoke to drive_/Songs turns /Volumes/GIGS/Karaoke/a into
      // /Volumes/GIGS/Songs/a. The direct form is checked first, mapping by mapping.
      if (mapping.old_prefix.starts_with(drive_root) && mapping.new_prefix.starts_with(drive_root)) {
        const std::string old_volumes = volumes_root + mapping.old_prefix.substr(drive_root.size());
        if (value.decoded.starts_with(old_volumes)) {
          return volumes_root + mapping.new_prefix.substr(drive_root.size()) + value.decoded.substr(old_volumes.size());
        }
      }
    }
    return value.decoded;
  }

 private:
  std::vector<PathMapping> mappings_;
  std::string drive_;
};

class PathRepairRandomTest : public VirtualDjDriveTest {};

TEST_F(PathRepairRandomTest, RandomDatabasesStayWellFormedAndReadAsTheMappingsSay) {
  // 100 fixed seeds, each a fresh database; on failure the trace shows the seed, the document and
  // the mappings.
  for (std::uint32_t seed = 1; seed <= 100; ++seed) {
    RandomDatabase draw(seed, drive_.string());
    const std::string end = draw.below(2) == 0 ? "\n" : "\r\n";
    // Each line as written, and how its elements read before and after.
    struct Line {
      std::string text;
      // Per element: its name and its attributes as key and Value. `first` is the text
      // file_path_value would find on the line, and is left unset when it finds none (case 3).
      std::vector<std::pair<std::string, std::vector<std::pair<std::string, Value>>>> elements;
      std::optional<Value> first;
      bool quoted_comment = false;
    };
    std::vector<Line> lines;
    for (std::size_t n = 1 + draw.below(30); n > 0; --n) {
      Line line;
      const std::string indent = draw.below(2) == 0 ? " " : "\t\t";
      switch (draw.below(5)) {
        case 0: {  // a song on one line
          const Value v = draw.value(false);
          line.text = indent + "<Song FilePath=\"" + v.raw + "\" FileSize=\"12\"/>";
          line.elements.push_back({"Song", {{"FilePath", v}, {"FileSize", {"12", "12"}}}});
          line.first = v;
          break;
        }
        case 1: {  // two songs on one line, the second maybe with the same value
          const Value a = draw.value(false);
          // Half the time b repeats a, so both occurrences on the line must change together.
          const Value b = draw.below(2) == 0 ? a : draw.value(false);
          line.text = indent + "<Song FilePath=\"" + a.raw + "\"/><Song FilePath=\"" + b.raw + "\"/>";
          line.elements.push_back({"Song", {{"FilePath", a}}});
          line.elements.push_back({"Song", {{"FilePath", b}}});
          line.first = a;
          break;
        }
        case 2: {  // FilePath text in another attribute, between apostrophes
          const Value v = draw.value(true);
          // The Comment value holds a literal FilePath="..." between apostrophes, so the repair
          // rewrites text inside Comment.
          line.text = indent + "<Tags Author=\"A &amp; B\" Comment='FilePath=\"" + v.raw + "\"'/>";
          line.elements.push_back({"Tags", {{"Author", {"A &amp; B", "A & B"}}, {"Comment", v}}});
          line.first = v;
          line.quoted_comment = true;
          break;
        }
        case 3: {  // FilePath text escaped in another attribute
          const Value v = draw.value(false);
          line.text = indent + "<Tags Comment=\"FilePath=&quot;" + v.raw + "&quot;\" Title=\"&lt;Live&gt;\"/>";
          // Raw text is left empty because, with no `first` on the line, only the decoded form is
          // compared.
          line.elements.push_back(
              {"Tags", {{"Comment", {"", "FilePath=\"" + v.decoded + "\""}}, {"Title", {"", "<Live>"}}}});
          break;
        }
        default: {  // FilePath among other attributes
          const Value v = draw.value(false);
          line.text = indent + "<Song FileSize=\"1\" FilePath=\"" + v.raw + "\" Flag=\"0\"/>";
          line.elements.push_back({"Song", {{"FileSize", {"1", "1"}}, {"FilePath", v}, {"Flag", {"0", "0"}}}});
          line.first = v;
        }
      }
      lines.push_back(std::move(line));
    }
    const std::vector<PathMapping> mappings = draw.mappings();
    const Model model(mappings, drive_.string());

    std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + end + "<VirtualDJ_Database Version=\"8.2\">" + end;
    std::vector<std::string> expected = {shown("VirtualDJ_Database", {{"Version", "8.2"}})};
    for (const Line& line : lines) {
      document += line.text + end;
      for (const auto& [name, attributes] : line.elements) {
        std::map<std::string, std::string> read;
        for (const auto& [key, value] : attributes) {
          // Only attributes containing the line's first value can change. The Comment form expects
          // the repaired value wrapped back in FilePath="...".
          const bool holds_value = key == "FilePath" || (key == "Comment" && line.quoted_comment);
          if (!holds_value || !line.first) {
            read[key] = value.decoded;
          } else if (key == "Comment") {
            read[key] = "FilePath=\"" + model.repaired(value, *line.first) + "\"";
          } else {
            read[key] = model.repaired(value, *line.first);
          }
        }
        expected.push_back(shown(name, read));
      }
    }
    document += "</VirtualDJ_Database>";
    // Half the documents lack a final line ending, so an unterminated last line is covered.
    if (draw.below(2) == 0) document += end;

    std::string drawn_mappings;
    for (const PathMapping& m : mappings) drawn_mappings += "[" + m.old_prefix + "] -> [" + m.new_prefix + "]\n";
    SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + document + "\n" + drawn_mappings);
    // The original must parse, so any refusal afterwards comes from the repair.
    ASSERT_OK(read_xml(document));
    write_database(document);
    // With no user folder, only the drive's database is repaired.
    ASSERT_OK(fix_virtualdj_paths(fs::PosixFileSystem::instance(), drive_.string(), mappings, std::nullopt));

    const Result<std::vector<XmlElement>> repaired = read_xml(read_database());
    ASSERT_TRUE(repaired.has_value()) << repaired.error() << "\n" << read_database();
    std::vector<std::string> read;
    // Elements are shown in document order, starting with the root, the same order `expected` was
    // built in.
    for (const XmlElement& element : *repaired) read.push_back(shown(element.name, element.attributes));
    EXPECT_EQ(read, expected) << read_database();
  }
}

}  // namespace
}  // namespace velmaris::virtualdj
