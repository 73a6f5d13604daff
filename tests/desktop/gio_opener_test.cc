#include "shell/gtk/gio_opener.h"

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::shell::gtk {
namespace {

TEST(GioOpener, FileTargetsBecomeProperFileUris) {
  struct Case {
    std::string_view target, uri;
  };
  for (const Case& c : {
           Case{"file:///home/dj/report.html", "file:///home/dj/report.html"},
           Case{"file:///media/My Drive/#1 100%.html", "file:///media/My%20Drive/%231%20100%25.html"},
           Case{"file:///media/Ça va/ü.html", "file:///media/%C3%87a%20va/%C3%BC.html"},
           Case{"https://example.com/a b", "https://example.com/a b"},  // not a file: handed over as it is
           Case{"mailto:dj@example.com", "mailto:dj@example.com"},
       }) {
    SCOPED_TRACE(c.target);
    auto uri = launch_uri_for(std::string(c.target));
    ASSERT_OK(uri);
    EXPECT_EQ(*uri, c.uri);
  }
  EXPECT_FALSE(launch_uri_for("file://relative/path").has_value());
}

}  // namespace
}  // namespace velmaris::shell::gtk
