/*
 * Tests SubstringAutomaton, built once from a list of byte patterns, whose search calls back with
 * the index of each pattern it finds in a text. Results are gathered into sets, so the tests check
 * which patterns are found, not how often or where. Fixed cases cover overlaps, duplicates, NUL
 * bytes and restarts, and a random test compares against std::string_view::find.
 */
#include "core/text/substring_automaton.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace velmaris::text {
namespace {

// Collects the reported indices; a pattern reported several times counts once.
std::set<std::uint32_t> found_in(const SubstringAutomaton& automaton, std::string_view text) {
  std::set<std::uint32_t> found;
  automaton.search(text, [&](std::uint32_t index) { found.insert(index); });
  return found;
}

// The reference answer: a pattern is present if find locates it anywhere in the text.
std::set<std::uint32_t> found_by_brute_force(const std::vector<std::string>& patterns, std::string_view text) {
  std::set<std::uint32_t> found;
  for (std::uint32_t index = 0; index < patterns.size(); ++index) {
    if (text.find(patterns[index]) != std::string_view::npos) found.insert(index);
  }
  return found;
}

TEST(SubstringAutomatonTest, ReportsExactlyThePatternsTheTextHolds) {
  // "hers" appears at both index 3 and index 7, and both must be reported, so duplicates are not
  // merged.
  const std::vector<std::string> patterns = {"he", "she", "his", "hers", "e", "she sells", "xyz", "hers"};
  const SubstringAutomaton automaton(patterns);
  struct Case {
    std::string text;
    std::set<std::uint32_t> found;
  };
  const Case cases[] = {
      {"", {}},
      {"ushers", {0, 1, 3, 4, 7}},  // overlapping, and a suffix of a longer match
      {"she sells", {0, 1, 4, 5}},
      {"sh", {}},
      {"hi s", {}},  // a pattern is never found across a byte it lacks
      {"this", {2}},
      {"HE", {}},                     // bytes compared exactly
      {std::string("h\0e", 3), {4}},  // "he" is not found across the NUL, "e" is
      {std::string("x\0xyz", 5), {6}},
      {"xyxyz", {6}},  // a failed partial match restarts inside itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(found_in(automaton, c.text), c.found);
  }
}

TEST(SubstringAutomatonTest, EmptyPatternsOccurInEveryText) {
  const std::vector<std::string> patterns = {"", "ab"};
  const SubstringAutomaton automaton(patterns);
  EXPECT_EQ(found_in(automaton, ""), (std::set<std::uint32_t>{0}));
  EXPECT_EQ(found_in(automaton, "xabx"), (std::set<std::uint32_t>{0, 1}));
  // With no patterns, nothing is ever reported.
  EXPECT_EQ(found_in(SubstringAutomaton(std::vector<std::string>{}), "anything"), std::set<std::uint32_t>{});
}

TEST(SubstringAutomatonTest, AgreesWithAPlainSearchOnRandomTexts) {
  // A small alphabet makes overlaps and shared prefixes and suffixes common;
  // the non-ASCII byte stands for UTF-8 continuation bytes.
  const std::string alphabet = "abc \xC3\xA9";
  std::mt19937 random(20240611);
  // Draws a length from 0 to longest, then fills each byte from the alphabet. A two-byte é can
  // therefore be split, leaving invalid UTF-8.
  auto random_text = [&](std::size_t longest) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, longest)(random), ' ');
    for (char& c : text) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return text;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> patterns;
    const int count = std::uniform_int_distribution<int>(1, 12)(random);
    for (int i = 0; i < count; ++i) {
      std::string pattern = random_text(5);
      // An empty pattern becomes "a", which leaves the empty-pattern case to its own test.
      if (pattern.empty()) pattern = "a";
      patterns.push_back(pattern);
    }
    const SubstringAutomaton automaton(patterns);
    for (int probe = 0; probe < 20; ++probe) {
      const std::string text = random_text(40);
      SCOPED_TRACE(::testing::Message() << "round " << round << ", text \"" << text << "\"");
      // ASSERT stops at the first disagreement, with the round and the text in the trace.
      ASSERT_EQ(found_in(automaton, text), found_by_brute_force(patterns, text));
    }
  }
}

}  // namespace
}  // namespace velmaris::text
