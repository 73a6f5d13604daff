/*
 * Tests child_environment and has_bad_variable. child_environment builds a child's list of
 * NAME=value entries from this process's environment with overrides applied. has_bad_variable
 * flags overrides that cannot be put into such a list. Variables the test sets through
 * ScopedVariable are picked out by their prefix, so whatever else the environment holds does not
 * change the result.
 */
#include "core/process/child_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scoped_variable.h"

namespace velmaris::process {
namespace {

// The entries of `environment` that begin with "VELMARIS_ENV_" (the test's
// own), in order.
std::vector<std::string> own_entries(const std::vector<std::string>& environment) {
  std::vector<std::string> own;
  std::copy_if(environment.begin(), environment.end(), std::back_inserter(own),
               [](const std::string& entry) { return entry.starts_with("VELMARIS_ENV_"); });
  return own;
}

TEST(ChildEnvironmentTest, SetsEachVariableOnTopOfTheApplicationsOwn) {
  testing::ScopedVariable first("VELMARIS_ENV_FIRST", "1");
  // A value holding = must come through whole in its entry.
  testing::ScopedVariable second("VELMARIS_ENV_SECOND", "two=2");
  const struct {
    std::string_view name;
    EnvironmentOverrides overrides;
    std::vector<std::string> entries;
  } cases[] = {
      {"nothing set", {}, {"VELMARIS_ENV_FIRST=1", "VELMARIS_ENV_SECOND=two=2"}},
      {"one replaced in its place",
       {{"VELMARIS_ENV_FIRST", "C"}},
       {"VELMARIS_ENV_FIRST=C", "VELMARIS_ENV_SECOND=two=2"}},
      {"one added at the end",
       {{"VELMARIS_ENV_NEW", ""}},
       {"VELMARIS_ENV_FIRST=1", "VELMARIS_ENV_SECOND=two=2", "VELMARIS_ENV_NEW="}},
      // A name is compared whole, never as the start of another.
      {"a prefix of a name",
       {{"VELMARIS_ENV_FIRS", "x"}},
       {"VELMARIS_ENV_FIRST=1", "VELMARIS_ENV_SECOND=two=2", "VELMARIS_ENV_FIRS=x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same two test variables, so the list built must not depend on
    // earlier cases.
    const std::vector<std::string> environment = child_environment(c.overrides);
    std::vector<std::string> own = own_entries(environment);
    // The test's variables keep their order among themselves; setenv may
    // have put them anywhere among the others.
    EXPECT_EQ(own, c.entries);
    // The entries that are not the test's own must number as many as with no overrides, less the
    // two test variables. So an override adds or replaces only the name it gives.
    EXPECT_EQ(environment.size() - own.size(), child_environment({}).size() - 2);
  }
  // Building the list must leave this process's own environment unchanged.
  EXPECT_STREQ(std::getenv("VELMARIS_ENV_FIRST"), "1");
}

// An entry cannot carry an empty name or one holding = (either would break the NAME=value split),
// nor a NUL, which would end the C string early; an empty value is allowed.
TEST(ChildEnvironmentTest, RefusesVariablesThatCannotBePassedOn) {
  const struct {
    std::string_view name;
    EnvironmentOverrides overrides;
    bool bad;
  } cases[] = {
      {"plain", {{"LC_ALL", "C.UTF-8"}}, false},
      {"an empty value", {{"LC_ALL", ""}}, false},
      {"an empty name", {{"", "C"}}, true},
      {"= in the name", {{"LC=ALL", "C"}}, true},
      {"NUL in the name", {{std::string("LC\0ALL", 6), "C"}}, true},
      {"NUL in the value", {{"LC_ALL", std::string("C\0x", 3)}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(has_bad_variable(c.overrides), c.bad);
  }
}

}  // namespace
}  // namespace velmaris::process
