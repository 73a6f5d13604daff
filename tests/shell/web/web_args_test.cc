/*
 * Checks parse_web_port, which reads the web shell's command-line arguments, and
 * read_remembered_port with remember_port, which keep a port in a small file on disk. Parsing
 * yields no port, a port, or an error naming the bad argument. Reading the file yields a port or
 * nothing, never an error.
 */
#include "shell/web/web_args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::shell::web {
namespace {

// Only "--port" followed by a separate value is taken, and only once. The value must be plain
// decimal digits from 0 to 65535, so a sign, a space, trailing letters, an empty string or a
// number too long for any integer each give the same "invalid port" message quoting the value.
TEST(WebArgsTest, ReadsAnOptionalPort) {
  struct Case {
    std::vector<std::string_view> args;
    Result<std::optional<int>> port;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--port", "0"}, 0},
      {{"--port", "8080"}, 8080},
      {{"--port", "65535"}, 65535},
      {{"--port", "65536"}, Err("invalid port `65536`")},
      {{"--port", "-1"}, Err("invalid port `-1`")},
      {{"--port", "+80"}, Err("invalid port `+80`")},
      {{"--port", " 80"}, Err("invalid port ` 80`")},
      {{"--port", "80x"}, Err("invalid port `80x`")},
      {{"--port", ""}, Err("invalid port ``")},
      {{"--port", "99999999999999999999"}, Err("invalid port `99999999999999999999`")},
      {{"--port"}, Err("missing value for --port")},
      {{"--port", "1", "--port", "2"}, Err("--port given twice")},
      {{"--port=80"}, Err("unexpected argument `--port=80`")},
      {{"8080"}, Err("unexpected argument `8080`")},
      {{"--port", "80", "extra"}, Err("unexpected argument `extra`")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Result<std::optional<int>> port = parse_web_port(c.args);
    // A Result is compared in two steps: first success against failure, then the value or the
    // error text when both sides agree.
    EXPECT_EQ(port.has_value(), c.port.has_value());
    if (port && c.port) {
      EXPECT_EQ(*port, *c.port);
    }
    if (!port && !c.port) {
      EXPECT_EQ(port.error(), c.port.error());
    }
  }
}

// The remembered port: only a port from 1 to 65535 as the file holds it when
// written; anything else, or no readable file, is no port at all.
TEST(WebArgsTest, ReadsOnlyAWellFormedRememberedPort) {
  velmaris::testing::TempFolder home;
  fs::FileSystem& disk = fs::PosixFileSystem::instance();
  const std::filesystem::path file = home / ".velmaris" / "web_port";
  EXPECT_EQ(read_remembered_port(disk, file), std::nullopt);  // no file, no folder

  ASSERT_OK(remember_port(disk, file, 43117));  // creates the data folder
  // The stored form is the decimal number followed by a single newline.
  EXPECT_EQ(velmaris::testing::read_test_file(file), "43117\n");
  EXPECT_EQ(read_remembered_port(disk, file), 43117);

  // Only digits in 1 to 65535, with at most one trailing "\n", are read back. 0 is refused here
  // although the command line takes it. A CR, a NUL, a space, a second newline or any other text
  // makes the whole file no port, and so does an empty file.
  const struct {
    std::string bytes;
    std::optional<int> port;
  } cases[] = {
      {"8080", 8080},
      {"65535\n", 65535},
      {"1\n", 1},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"0\n", std::nullopt},
      {"65536\n", std::nullopt},
      {"-1\n", std::nullopt},
      {"8080\n\n", std::nullopt},
      {" 8080\n", std::nullopt},
      {"8080 \n", std::nullopt},
      {"80x\n", std::nullopt},
      {"8080\r\n", std::nullopt},
      {"80" + std::string(1, '\0') + "\n", std::nullopt},
      {"99999999999999999999\n", std::nullopt},
      {"{\"port\":8080}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    velmaris::testing::write_test_file(file, c.bytes);
    EXPECT_EQ(read_remembered_port(disk, file), c.port);
  }

  // A folder where the file should be is no port, and is not replaced.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_EQ(read_remembered_port(disk, file), std::nullopt);
  // remember_port returns an error instead of writing over the directory.
  EXPECT_FALSE(remember_port(disk, file, 8080).has_value());
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

}  // namespace
}  // namespace velmaris::shell::web
