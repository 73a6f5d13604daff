/*
 * Tests the build asset collector. It walks a build output folder and turns each file into a
 * served path, a content type, a Brotli-compressed body with its plain size, and script hashes.
 * The fixture creates a fresh temporary folder for each test and deletes it afterwards; decompress
 * undoes the compression so bodies can be compared with what was written. The helpers for hashing,
 * content types, inline script extraction and the generated asset table source are also tested on
 * their own.
 */
#include "shell/assets/asset_collector.h"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/assert_ok.h"

namespace velmaris::shell {
namespace {

namespace fs = std::filesystem;

// The buffer is sized from the recorded plain size. The decoder writes the actual length back into
// size and the resize trims to it, so a wrong plain_size shows up as a mismatch or a decoder
// failure.
std::string decompress(const CollectedAsset& asset) {
  std::string plain(asset.plain_size, '\0');
  std::size_t size = plain.size();
  EXPECT_EQ(
      BrotliDecoderDecompress(asset.compressed.size(), reinterpret_cast<const std::uint8_t*>(asset.compressed.data()),
                              &size, reinterpret_cast<std::uint8_t*>(plain.data())),
      BROTLI_DECODER_RESULT_SUCCESS);
  plain.resize(size);
  return plain;
}

class AssetCollector : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder, so
    // the buffer must be writable.
    std::string pattern = (fs::temp_directory_path() / "velmaris-dist-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dist_ = pattern;
  }
  void TearDown() override { fs::remove_all(dist_); }
  void write(const std::string& relative, const std::string& content) {
    fs::create_directories((dist_ / relative).parent_path());
    std::ofstream(dist_ / relative, std::ios::binary) << content;
  }
  fs::path dist_;
};

// Assets come back sorted by path, and the upper-case 'Index' stylesheet sorts before the
// lower-case 'index' script because capitals come first in byte order. Only the script gets a hash
// of its own. The start page records a hash only for its inline script, whatever the tag's letter
// case.
TEST_F(AssetCollector, CollectsEveryFileWithItsTypeBodyAndHashes) {
  const std::string script = "export const x = 1;\n";
  write("index.html",
        "<html><head><script type=\"module\" crossorigin src=\"./assets/index-AbC_1-2x.js\"></script>"
        "<SCRIPT>var inline = 1;</SCRIPT></head><body><div id=\"root\"></div></body></html>");
  write("assets/index-AbC_1-2x.js", script);
  write("assets/Index-AbC_1-2x.css", "body{}");
  write("logo.png", std::string("\x89PNG\0\0", 6));
  auto assets = collect_assets(dist_);
  ASSERT_OK(assets);
  ASSERT_EQ(assets->size(), 4u);
  EXPECT_EQ((*assets)[0].path, "/assets/Index-AbC_1-2x.css");
  EXPECT_EQ((*assets)[0].mime, "text/css; charset=utf-8");
  EXPECT_FALSE((*assets)[0].script_hash);
  EXPECT_EQ((*assets)[1].path, "/assets/index-AbC_1-2x.js");
  EXPECT_EQ((*assets)[1].mime, "text/javascript; charset=utf-8");
  EXPECT_EQ(decompress((*assets)[1]), script);
  // printf 'export const x = 1;\n' | openssl dgst -sha256 -binary | base64
  EXPECT_EQ((*assets)[1].script_hash, "'sha256-tA3t3mCCi/YdH62/w7t+ouBCHpUR0i8bX7RK5boH27M='");
  EXPECT_EQ((*assets)[2].path, "/index.html");
  EXPECT_EQ((*assets)[2].inline_script_hashes, std::vector<std::string>{sha256_source("var inline = 1;")});
  EXPECT_EQ((*assets)[3].path, "/logo.png");
  EXPECT_EQ((*assets)[3].mime, "image/png");
  EXPECT_EQ(decompress((*assets)[3]), std::string("\x89PNG\0\0", 6));

  // The generated table source must contain each path and script hash as literal text.
  const std::string source = asset_table_source(*assets);
  EXPECT_NE(source.find("\"/assets/index-AbC_1-2x.js\""), std::string::npos);
  EXPECT_NE(source.find(*(*assets)[1].script_hash), std::string::npos);
}

// Collection fails without index.html, with a symbolic link inside the build, or when the folder
// does not exist.
TEST_F(AssetCollector, RefusesABuildWithoutStartPageOrWithOddFiles) {
  write("assets/a.js", "1");
  EXPECT_FALSE(collect_assets(dist_).has_value());
  write("index.html", "<html></html>");
  ASSERT_OK(collect_assets(dist_));
  fs::create_symlink("/etc/passwd", dist_ / "assets" / "link.js");
  EXPECT_FALSE(collect_assets(dist_).has_value());
  EXPECT_FALSE(collect_assets(dist_ / "missing").has_value());
}

TEST(AssetHashes, Sha256SourceIsTheBase64DigestInPolicyForm) {
  // Known digest of the empty string.
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

// The type is chosen by the lower-case extension of the last path segment. '/a.JS', '/a.js/b' and
// a name with no extension all fall back to application/octet-stream.
TEST(AssetTypes, ByExtension) {
  struct Case {
    std::string_view path, mime;
  };
  for (const Case& c :
       {Case{"/a.js", "text/javascript; charset=utf-8"}, Case{"/a.mjs", "text/javascript; charset=utf-8"},
        Case{"/index.html", "text/html; charset=utf-8"}, Case{"/a.css", "text/css; charset=utf-8"},
        Case{"/logo.png", "image/png"}, Case{"/a.svg", "image/svg+xml"}, Case{"/a.JS", "application/octet-stream"},
        Case{"/a.js/b", "application/octet-stream"}, Case{"/noext", "application/octet-stream"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mime_type_for(c.path), c.mime);
  }
}

// Scripts with a src attribute are skipped even when a newline follows the tag name, and an empty
// inline script still yields an empty string.
TEST(InlineScripts, OnlyScriptsWithoutSource) {
  EXPECT_EQ(inline_scripts("<script src=\"a.js\"></script><script type=\"module\">x()</script><p>"
                           "<script\nsrc=\"b.js\"></script><script></script>"),
            (std::vector<std::string>{"x()", ""}));
  EXPECT_TRUE(inline_scripts("<html><body></body></html>").empty());
}

}  // namespace
}  // namespace velmaris::shell
