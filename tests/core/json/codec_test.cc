// Records, enumerations and enumerations with data through the writers and the
// strict reader: round trips, optional fields, both duplicate-key policies.

#include "core/json/codec.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/record.h"
#include "support/assert_ok.h"

namespace velmaris::json::testing {
namespace {

enum class RiskLevel { Low, Medium, High, Critical };
// Without explicit names, each enumerator's identifier is its wire name, matched case-sensitively:
// "High" reads but "high" does not.
VELMARIS_ENUM(RiskLevel, Low, Medium, High, Critical);

enum class SyncStatus { kPending, kDryRun };
// Each enumerator is paired with an explicit wire name that is the only accepted spelling, so
// reading the C++ identifier "kDryRun" fails.
VELMARIS_ENUM_NAMED(SyncStatus, (kPending, "pending"), (kDryRun, "dry_run"));

enum class Only { kOne };
// With a single enumerator, the unknown-variant error reads "expected `One`" rather than listing
// alternatives.
VELMARIS_ENUM_NAMED(Only, (kOne, "One"));

struct Track {
  std::string title;
  // The non-empty default shows that the reader replaces it with nullopt when the key is missing
  // or null, rather than keeping the constructed value.
  std::optional<std::string> artist = "unset";  // an absent key still means empty
  // Unsigned, so a negative integer such as -1 is rejected with an invalid-value error rather than
  // wrapped.
  std::optional<std::uint64_t> size_bytes;
  // Not optional, so reading requires the key and rejects null; a non-finite value is still
  // written as null.
  double bpm = 0;
  // The defaulted equality lets EXPECT_EQ compare whole records after a round trip.
  friend bool operator==(const Track&, const Track&) = default;
};
// The field list fixes both the key order on output and the element order when the record is read
// from an array, e.g. ["t",null,null,1].
VELMARIS_RECORD(Track, title, artist, size_bytes, bpm);

// Having no fields, Daily is a unit variant and is written as the bare string "Daily".
struct Daily {};
struct Weekly {
  std::uint32_t day_of_week = 0;
  std::string time;
  friend bool operator==(const Weekly&, const Weekly&) = default;
};
VELMARIS_RECORD(Weekly, day_of_week, time);
struct Monthly {
  std::uint32_t day_of_month = 0;
  friend bool operator==(const Monthly&, const Monthly&) = default;
};
VELMARIS_RECORD(Monthly, day_of_month);
// Daily has no state, so every two values are equal; ScanFrequency and Crate comparisons need this
// operator.
inline bool operator==(const Daily&, const Daily&) { return true; }
// Externally tagged: a unit alternative is written as its name string, the others as a single-key
// object holding their fields.
VELMARIS_VARIANT(ScanFrequency, (Daily, "Daily"), (Weekly, "Weekly"), (Monthly, "Monthly"));

struct Crate {
  std::string name;
  std::vector<Track> tracks;
  std::map<std::string, std::uint64_t> counts;
  std::optional<Track> featured;
  RiskLevel risk = RiskLevel::Low;
  SyncStatus status = SyncStatus::kPending;
  ScanFrequency frequency;
  std::vector<std::pair<std::string, std::string>> moves;
  // Holds an arbitrary parsed value, including an object with repeated keys, which are written
  // back unchanged.
  Value extra;
  Usize index;
  bool active = false;
  friend bool operator==(const Crate&, const Crate&) = default;
};
// One field of every supported kind, so a single round trip covers records, options, maps, pairs,
// enumerations, variants and raw values.
VELMARIS_RECORD(Crate, name, tracks, counts, featured, risk, status, frequency, moves, extra, index, active);

// A record whose format forbids repeated fields, holding a variant with fields.
struct Schedule {
  std::string name;
  ScanFrequency frequency;
};
VELMARIS_RECORD(Schedule, name, frequency);
// Makes a repeated declared field an error whatever policy the caller passes, and this reaches the
// fields of a variant nested inside.
VELMARIS_REJECT_REPEATED_FIELDS(Schedule);

// Values chosen for awkward output: quotes to escape, a null and a present optional, a double
// needing exponent form (1e16), one with an integral value (30.0), and a raw value with a repeated
// key.
Crate sample_crate() {
  Crate crate;
  crate.name = "Friday \"Late\"";
  crate.tracks = {Track{"Intro", std::nullopt, 1024, 124.5}, Track{"Outro", "DJ K", std::nullopt, 30.0}};
  crate.counts = {{"audio", 2}, {"karaoke", 0}};
  crate.featured = Track{"Intro", "DJ K", 1, 1e16};
  crate.risk = RiskLevel::Critical;
  crate.status = SyncStatus::kDryRun;
  crate.frequency = Weekly{3, "21:00"};
  crate.moves = {{"/a", "/b"}};
  // The text is a literal known to parse, so the result is dereferenced without a check.
  crate.extra = *parse(R"({"k":[1,-2,0.5,"s",null],"k":true})");
  crate.index = 7;
  crate.active = true;
  return crate;
}

// The exact compact text for sample_crate: no whitespace, keys in field-list order, and integral
// doubles written with ".0".
constexpr std::string_view kSampleCompact =
    R"({"name":"Friday \"Late\"","tracks":[{"title":"Intro","artist":null,"size_bytes":1024,"bpm":124.5},)"
    R"({"title":"Outro","artist":"DJ K","size_bytes":null,"bpm":30.0}],"counts":{"audio":2,"karaoke":0},)"
    R"("featured":{"title":"Intro","artist":"DJ K","size_bytes":1,"bpm":1e16},"risk":"Critical",)"
    R"("status":"dry_run","frequency":{"Weekly":{"day_of_week":3,"time":"21:00"}},"moves":[["/a","/b"]],)"
    R"("extra":{"k":[1,-2,0.5,"s",null],"k":true},"index":7,"active":true})";

TEST(CodecTest, WritesFieldsInDeclarationOrderAndReadsThemBack) {
  const Crate crate = sample_crate();
  EXPECT_EQ(write_compact(crate), kSampleCompact);
  Result<Crate> read_back = read_text<Crate>(kSampleCompact);
  ASSERT_OK(read_back);
  EXPECT_EQ(*read_back, crate);
  // The same from a const value (copying) and with the keys in another order.
  Result<Value> shuffled = parse(
      R"({"active":true,"index":7,"extra":{"k":[1,-2,0.5,"s",null],"k":true},"moves":[["/a","/b"]],)"
      R"("frequency":{"Weekly":[3,"21:00"]},"status":"dry_run","risk":"Critical",)"
      R"("featured":["Intro","DJ K",1,1e16],"counts":{"karaoke":0,"audio":2},)"
      R"("tracks":[["Intro",null,1024,124.5],{"bpm":30,"title":"Outro","artist":"DJ K"}],"name":"Friday \"Late\""})");
  ASSERT_OK(shuffled);
  const Value& const_value = *shuffled;
  Result<Crate> from_const = read<Crate>(const_value);
  ASSERT_OK(from_const);
  EXPECT_EQ(*from_const, crate);
  // Reading from a const reference must leave the source value unchanged.
  EXPECT_EQ(const_value, *shuffled);  // untouched
}

TEST(CodecTest, PrettyOutputIsByteExact) {
  Crate crate;
  crate.name = "Gig";
  crate.tracks = {Track{"A", std::nullopt, 5, 0.3}};
  crate.frequency = Daily{};
  crate.extra = Value(Value::Array{Value(Value::Array{}), Value(Value::Object{})});
  // Two-space indentation, ": " after each key, and empty arrays and objects kept on one line as
  // [] and {}; the default fields appear with their default values, e.g. "risk": "Low".
  const std::string expected =
      "{\n"
      "  \"name\": \"Gig\",\n"
      "  \"tracks\": [\n"
      "    {\n"
      "      \"title\": \"A\",\n"
      "      \"artist\": null,\n"
      "      \"size_bytes\": 5,\n"
      "      \"bpm\": 0.3\n"
      "    }\n"
      "  ],\n"
      "  \"counts\": {},\n"
      "  \"featured\": null,\n"
      "  \"risk\": \"Low\",\n"
      "  \"status\": \"pending\",\n"
      "  \"frequency\": \"Daily\",\n"
      "  \"moves\": [],\n"
      "  \"extra\": [\n"
      "    [],\n"
      "    {}\n"
      "  ],\n"
      "  \"index\": 0,\n"
      "  \"active\": false\n"
      "}";
  EXPECT_EQ(write_pretty(crate), expected);
  Result<Crate> read_back = read_text<Crate>(expected);
  ASSERT_OK(read_back);
  EXPECT_EQ(*read_back, crate);
}

TEST(CodecTest, OptionalFieldsMayBeAbsentOrNullInObjectsButNotShortInArrays) {
  const struct {
    const char* text;
    // Each non-null entry is the complete expected error message.
    const char* error;  // nullptr: reads, and artist and size_bytes are empty
  } cases[] = {
      {R"({"title":"t","bpm":1})", nullptr},
      {R"({"title":"t","artist":null,"size_bytes":null,"bpm":1})", nullptr},
      {R"(["t",null,null,1])", nullptr},
      {R"(["t",null,null])", "invalid length 3, expected struct Track with 4 elements"},
      {R"(["t"])", "invalid length 1, expected struct Track with 4 elements"},
      {R"({"artist":null,"bpm":1})", "missing field `title`"},
      {R"({"title":"t"})", "missing field `bpm`"},
      {R"({"title":"t","bpm":null})", "invalid type: null, expected f64"},
      {R"({"title":"t","size_bytes":-1,"bpm":1})", "invalid value: integer `-1`, expected u64"},
      {R"({"title":"t","artist":5,"bpm":1})", "invalid type: integer `5`, expected a string"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    Result<Track> track = read_text<Track>(test_case.text);
    if (test_case.error != nullptr) {
      EXPECT_ERR(track, test_case.error);
      // Skips the emptiness checks below, which apply only to successful reads.
      continue;
    }
    ASSERT_OK(track);
    EXPECT_EQ(track->artist, std::nullopt);
    EXPECT_EQ(track->size_bytes, std::nullopt);
  }
  // Zero is a present value and must stay distinct from an absent size.
  Result<Track> present = read_text<Track>(R"({"title":"t","artist":"a","size_bytes":0,"bpm":1})");
  ASSERT_OK(present);
  EXPECT_EQ(present->artist, "a");
  EXPECT_EQ(present->size_bytes, 0u);
}

TEST(CodecTest, EnumerationsReadTheirWireNamesOnly) {
  const struct {
    const char* text;
    const char* error;
  } risk_cases[] = {
      {R"("High")", nullptr},
      {R"({"High":null})", nullptr},
      {R"("high")", "unknown variant `high`, expected one of `Low`, `Medium`, `High`, `Critical`"},
      {R"({"Extreme":null})", "unknown variant `Extreme`, expected one of `Low`, `Medium`, `High`, `Critical`"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      {"[]", "invalid type: sequence, expected string or map"},
      {R"({"High":5})", "invalid type: integer `5`, expected unit"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"Low":null,"High":null})", "invalid value: map, expected map with a single key"},
  };
  for (const auto& test_case : risk_cases) {
    SCOPED_TRACE(test_case.text);
    Result<RiskLevel> risk = read_text<RiskLevel>(test_case.text);
    if (test_case.error == nullptr) {
      ASSERT_OK(risk);
      EXPECT_EQ(*risk, RiskLevel::High);
    } else {
      EXPECT_ERR(risk, test_case.error);
    }
  }
  EXPECT_EQ(*read_text<SyncStatus>(R"("dry_run")"), SyncStatus::kDryRun);
  EXPECT_ERR(read_text<SyncStatus>(R"("kDryRun")"), "unknown variant `kDryRun`, expected `pending` or `dry_run`");
  EXPECT_ERR(read_text<Only>(R"("Two")"), "unknown variant `Two`, expected `One`");

  EXPECT_EQ(write_compact(RiskLevel::Medium), R"("Medium")");
  EXPECT_EQ(write_compact(SyncStatus::kPending), R"("pending")");
  // An out-of-range enumerator has no wire name and is written as null rather than failing.
  EXPECT_EQ(write_compact(static_cast<RiskLevel>(42)), "null");
  // This is the phrase used in the type errors above, such as "expected string or map".
  EXPECT_EQ(expected_name<RiskLevel>(), "string or map");
}

TEST(CodecTest, EnumerationsWithDataReadAndWriteTheirVariants) {
  EXPECT_EQ(write_compact(ScanFrequency{Daily{}}), R"("Daily")");
  EXPECT_EQ(write_compact(ScanFrequency{Weekly{2, "09:00"}}), R"({"Weekly":{"day_of_week":2,"time":"09:00"}})");
  EXPECT_EQ(write_compact(ScanFrequency{Monthly{31}}), R"({"Monthly":{"day_of_month":31}})");

  const struct {
    const char* text;
    std::optional<ScanFrequency> value;  // empty: fails with `error`
    const char* error;
  } cases[] = {
      {R"("Daily")", ScanFrequency{Daily{}}, nullptr},
      {R"({"Daily":null})", ScanFrequency{Daily{}}, nullptr},
      {R"({"Weekly":{"time":"09:00","day_of_week":2}})", ScanFrequency{Weekly{2, "09:00"}}, nullptr},
      {R"({"Weekly":[2,"09:00"]})", ScanFrequency{Weekly{2, "09:00"}}, nullptr},
      {R"({"Monthly":{"day_of_month":1,"other":[]}})", ScanFrequency{Monthly{1}}, nullptr},
      {R"({"Daily":{}})", std::nullopt, "invalid type: map, expected unit"},
      {R"("Weekly")", std::nullopt, "invalid type: unit variant, expected struct variant"},
      {R"({"Weekly":5})", std::nullopt, "invalid type: integer `5`, expected struct variant"},
      {R"({"Weekly":null})", std::nullopt, "invalid type: null, expected struct variant"},
      {R"({"Weekly":[2]})", std::nullopt,
       "invalid length 1, expected struct variant ScanFrequency::Weekly with 2 elements"},
      {R"({"Monthly":[]})", std::nullopt,
       "invalid length 0, expected struct variant ScanFrequency::Monthly with 1 element"},
      {R"({"Weekly":{"day_of_week":2}})", std::nullopt, "missing field `time`"},
      {R"({"Weekly":{"day_of_week":-2,"time":"x"}})", std::nullopt, "invalid value: integer `-2`, expected u32"},
      {R"({"Hourly":{}})", std::nullopt, "unknown variant `Hourly`, expected one of `Daily`, `Weekly`, `Monthly`"},
      {R"("hourly")", std::nullopt, "unknown variant `hourly`, expected one of `Daily`, `Weekly`, `Monthly`"},
      {"7", std::nullopt, "invalid type: integer `7`, expected string or map"},
      {R"({"Daily":null,"Weekly":[1,"x"]})", std::nullopt, "invalid value: map, expected map with a single key"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    Result<ScanFrequency> frequency = read_text<ScanFrequency>(test_case.text);
    if (test_case.value) {
      ASSERT_OK(frequency);
      EXPECT_EQ(*frequency, *test_case.value);
    } else {
      EXPECT_ERR(frequency, test_case.error);
    }
  }
}

TEST(CodecTest, RepeatedKeysFollowThePolicy) {
  const struct {
    const char* text;
    // The two columns give the expected outcome under kLastWins and under kFail respectively.
    const char* last_wins;  // the title read, or the error with a leading '!'
    const char* fail;
  } cases[] = {
      {R"({"title":"a","title":"b","bpm":1})", "b", "!duplicate field `title`"},
      // The earlier occurrence is not checked under kLastWins; under kFail it is read first.
      {R"({"title":5,"title":"b","bpm":1})", "b", "!invalid type: integer `5`, expected a string"},
      // Keys the record does not declare may repeat.
      {R"({"title":"a","x":1,"x":[],"bpm":1})", "a", "a"},
      // The last value counts, checked where the key first appeared.
      {R"({"bpm":"bad","title":1,"bpm":2})", "!invalid type: integer `1`, expected a string",
       "!invalid type: string \"bad\", expected f64"},
      {R"({"title":"a","bpm":1,"artist":"x","artist":null})", "a", "!duplicate field `artist`"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    for (const auto& [policy, outcome] :
         {std::pair{DuplicateKeys::kLastWins, test_case.last_wins}, std::pair{DuplicateKeys::kFail, test_case.fail}}) {
      SCOPED_TRACE(policy == DuplicateKeys::kFail ? "kFail" : "kLastWins");
      Result<Track> track = read_text<Track>(test_case.text, policy);
      const std::string_view expected(outcome);
      if (expected.starts_with('!')) {
        // The leading '!' only marks an error entry and is stripped before comparing messages.
        EXPECT_ERR(track, expected.substr(1));
      } else {
        ASSERT_OK(track);
        EXPECT_EQ(track->title, expected);
      }
    }
  }
  // Under kLastWins a repeated optional field takes its last value (null here).
  Result<Track> track = read_text<Track>(R"({"title":"a","bpm":1,"artist":"x","artist":null})");
  ASSERT_OK(track);
  EXPECT_EQ(track->artist, std::nullopt);
  // The policy reaches nested records.
  constexpr std::string_view kNested = R"({"name":"c","tracks":[{"title":"a","bpm":1,"bpm":2}],"counts":{},)"
                                       R"("featured":null,"risk":"Low","status":"pending","frequency":"Daily",)"
                                       R"("moves":[],"extra":null,"index":0,"active":false})";
  Result<Crate> last_wins = read_text<Crate>(kNested);
  ASSERT_OK(last_wins);
  // Under the default policy the later "bpm" of 2 replaces the earlier 1.
  EXPECT_EQ(last_wins->tracks.at(0).bpm, 2.0);
  EXPECT_ERR(read_text<Crate>(kNested, DuplicateKeys::kFail), "duplicate field `bpm`");
  // A map keeps the last value of a repeated key under either policy.
  for (DuplicateKeys policy : {DuplicateKeys::kLastWins, DuplicateKeys::kFail}) {
    auto counts = read_text<std::map<std::string, std::uint64_t>>(R"({"a":1,"b":2,"a":3})", policy);
    ASSERT_OK(counts);
    EXPECT_EQ(*counts, (std::map<std::string, std::uint64_t>{{"a", 3}, {"b", 2}}));
  }
}

TEST(CodecTest, ARecordThatRejectsRepeatedFieldsDoesSoUnderEitherPolicy) {
  const struct {
    const char* text;
    const char* error;  // nullptr: reads
  } cases[] = {
      {R"([{"name":"a","frequency":"Daily"}])", nullptr},
      {R"([{"name":"a","name":"b","frequency":"Daily"}])", "duplicate field `name`"},
      // Inside the variant's own fields too.
      {R"([{"name":"a","frequency":{"Weekly":{"day_of_week":1,"day_of_week":2,"time":"x"}}}])",
       "duplicate field `day_of_week`"},
      // Keys it does not declare may still repeat.
      {R"([{"name":"a","x":1,"x":2,"frequency":"Daily"}])", nullptr},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    for (DuplicateKeys policy : {DuplicateKeys::kLastWins, DuplicateKeys::kFail}) {
      // Reading inside a vector shows that the record's own rule applies wherever the record
      // occurs.
      Result<std::vector<Schedule>> read = read_text<std::vector<Schedule>>(test_case.text, policy);
      if (test_case.error == nullptr) {
        EXPECT_OK(read);
      } else {
        EXPECT_ERR(read, test_case.error);
      }
    }
  }
}

TEST(CodecTest, TopLevelPlainValues) {
  EXPECT_EQ(write_compact(std::string("x\ty")), R"("x\ty")");
  EXPECT_EQ(write_compact(true), "true");
  // The largest 64-bit unsigned value must be written exactly, with no conversion through double.
  EXPECT_EQ(write_compact(std::uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(write_compact(std::int64_t{-5}), "-5");
  EXPECT_EQ(write_compact(Usize{3}), "3");
  // An integral double keeps ".0", so it reads back as a floating value rather than an integer.
  EXPECT_EQ(write_compact(2.0), "2.0");
  EXPECT_EQ(write_compact(std::optional<Track>{}), "null");
  EXPECT_EQ(write_compact(nullptr), "null");
  EXPECT_EQ(write_compact(std::vector<Track>{}), "[]");
  EXPECT_EQ(write_compact(std::vector<Monthly>{{1}, {2}}), R"([{"day_of_month":1},{"day_of_month":2}])");
  // vector<bool> does not hold real bools, so it is covered separately.
  EXPECT_EQ(write_compact(std::vector<bool>{true, false}), "[true,false]");
  // Map keys are escaped just like string values.
  EXPECT_EQ((write_compact(std::map<std::string, std::uint64_t>{{"a\"b\n", 1}})), R"({"a\"b\n":1})");
  EXPECT_EQ(write_pretty(std::vector<std::string>{"a"}), "[\n  \"a\"\n]");
  // An empty array stays on one line even in pretty output.
  EXPECT_EQ(write_pretty(std::vector<std::string>{}), "[]");
  EXPECT_EQ(write_pretty(std::string("a")), "\"a\"");
  EXPECT_EQ(*read_text<std::vector<bool>>("[true,false]"), (std::vector<bool>{true, false}));
  EXPECT_EQ(*read_text<std::optional<Monthly>>("null"), std::nullopt);
  // An optional record accepts the array form just as the bare record does.
  EXPECT_EQ(read_text<std::optional<Monthly>>("[4]")->value().day_of_month, 4u);
}

TEST(CodecTest, InvalidUtf8IsWrittenAsReplacementCharacters) {
  Track track{"Caf\xE9 \xF0\x9F\x8E", std::string("ok \xC3\xA9"), std::nullopt, 1.0};
  const std::string text = write_compact(track);
  // In the title, each invalid run becomes one three-byte replacement character (EF BF BD), while
  // the valid sequence in artist is copied unchanged.
  EXPECT_EQ(text,
            "{\"title\":\"Caf\xEF\xBF\xBD \xEF\xBF\xBD\",\"artist\":\"ok \xC3\xA9\",\"size_bytes\":null,\"bpm\":1.0}");
  // Always valid JSON: it parses back.
  Result<Track> read_back = read_text<Track>(text);
  ASSERT_OK(read_back);
  EXPECT_EQ(read_back->title, "Caf\xEF\xBF\xBD \xEF\xBF\xBD");
}

TEST(CodecTest, NonFiniteDoublesAreWrittenAsNull) {
  Track track{"t", std::nullopt, std::nullopt, std::numeric_limits<double>::quiet_NaN()};
  // NaN has no JSON form, so it is written as null.
  EXPECT_EQ(write_compact(track), R"({"title":"t","artist":null,"size_bytes":null,"bpm":null})");
}

TEST(CodecTest, StreamingWriterMatchesTheWholeDocument) {
  std::vector<Track> tracks;
  // Multiplying by 1u makes the index unsigned for size_bytes; bpm grows in steps of 0.5.
  for (int i = 0; i < 50; ++i) tracks.push_back(Track{"t" + std::to_string(i), std::nullopt, 1u * i, i * 0.5});
  for (Writer::Style style : {Writer::Style::kCompact, Writer::Style::kPretty}) {
    SCOPED_TRACE(style == Writer::Style::kPretty ? "pretty" : "compact");
    std::string flushed;  // what a file would hold
    std::string out;
    // The writer appends to out, which the loop empties mid-stream, so its output must not depend
    // on text already written.
    Writer writer(out, style);
    writer.begin_object();
    writer.key("rows");
    writer.begin_array();
    for (const Track& track : tracks) {
      write_value(writer, track);
      // Once more than 100 characters have accumulated they are moved to flushed, imitating a
      // buffered file write between values.
      if (out.size() > 100) {
        flushed += out;
        out.clear();
      }
    }
    writer.end_array();
    writer.end_object();
    flushed += out;
    // A single-key map yields the same document as the hand-driven object, so the two can be
    // compared byte for byte.
    std::map<std::string, std::vector<Track>> whole{{"rows", tracks}};
    EXPECT_EQ(flushed, style == Writer::Style::kPretty ? write_pretty(whole) : write_compact(whole));
  }
}

}  // namespace
}  // namespace velmaris::json::testing
