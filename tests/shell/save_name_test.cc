#include "shell/save_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmaris::shell {
namespace {

TEST(CompleteSavePathTest, ABareNameTakesTheOnlyFiltersExtension) {
  const std::vector<DialogFilter> html = {{"HTML", {"html"}}};
  struct Case {
    std::string path;
    std::vector<DialogFilter> filters;
    std::string expected;
  };
  const Case cases[] = {
      {"/home/dj/songbook", html, "/home/dj/songbook.html"},
      {"/home/dj/songbook.html", html, "/home/dj/songbook.html"},
      {"/home/dj/songbook.htm", html, "/home/dj/songbook.htm"},  // an extension of its own stays
      {"/home/dj/book.", html, "/home/dj/book.html"},
      {"/home/dj/.songbook", html, "/home/dj/.songbook.html"},  // a leading dot is no extension
      {"/home/my.folder/songbook", html, "/home/my.folder/songbook.html"},
      {"songbook", html, "songbook.html"},
      {"/home/dj/", html, "/home/dj/"},
      {"/home/dj/backup", {{"JSON", {"json", "txt"}}}, "/home/dj/backup.json"},
      {"/home/dj/songbook", {}, "/home/dj/songbook"},
      {"/home/dj/songbook", {{"HTML", {"html"}}, {"All", {"*"}}}, "/home/dj/songbook"},
      {"/home/dj/songbook", {{"All", {"*"}}}, "/home/dj/songbook"},
      {"/home/dj/songbook", {{"None", {}}}, "/home/dj/songbook"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(complete_save_path(c.path, c.filters), c.expected);
  }
}

}  // namespace
}  // namespace velmaris::shell
