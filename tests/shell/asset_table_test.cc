/*
 * Checks the embedded asset table through AssetProvider: a lookup succeeds only for an exact
 * stored path, each stored body decompresses to its recorded plain size, and the policy lists one
 * sha256 source for each script asset. The fixture binds one provider to the table from
 * embedded_assets(), so every fixture test reads the same data. policy_script_sources parses the
 * policy text back into a set so it can be compared with the hashes worked out from the bodies. A
 * hand-built table with a body that does not decompress shows that find reports an error and that
 * policy() then has no hash sources.
 */
#include "shell/assets/asset_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/assets/asset_collector.h"
#include "support/assert_ok.h"

namespace velmaris::shell {
namespace {

// The hash sources of the policy's script-src directive, without 'self'.
std::set<std::string> policy_script_sources(const std::string& policy) {
  const std::string directive = "; script-src 'self'";
  const std::size_t at = policy.find(directive);
  EXPECT_NE(at, std::string::npos) << policy;
  std::set<std::string> sources;
  if (at == std::string::npos) return sources;
  // rest holds " src1 src2 ...", with one space before each source; for " a b" the loop takes
  // start 0, space 2, source "a", then start 2, no further space, source "b".
  std::string rest = policy.substr(at + directive.size());
  EXPECT_EQ(rest.find(';'), std::string::npos) << "script-src is the last directive: " << policy;
  std::size_t start = 0;
  while (start < rest.size()) {
    const std::size_t space = rest.find(' ', start + 1);
    const std::string source =
        rest.substr(start + 1, space == std::string::npos ? std::string::npos : space - start - 1);
    // A repeated hash fails here, because the set alone would silently merge it.
    EXPECT_TRUE(sources.insert(source).second) << "repeated " << source;
    if (space == std::string::npos) break;
    start = space;
  }
  return sources;
}

class EmbeddedAssets : public ::testing::Test {
 protected:
  // table_ is declared before provider_, so it is bound first and provider_ is built from an
  // initialised reference.
  const AssetTable& table_ = embedded_assets();
  AssetProvider provider_{table_};
};

TEST_F(EmbeddedAssets, StartPageIsFoundOnlyByItsExactPath) {
  auto index = provider_.find("/index.html");
  ASSERT_OK(index);
  ASSERT_TRUE(index->has_value());
  EXPECT_EQ((*index)->mime, "text/html; charset=utf-8");
  EXPECT_NE((*index)->body.find("<div id=\"root\"></div>"), std::string::npos);

  // Each variant differs from a stored path only by case, slashes, a query, a dot segment or a
  // trailing slash. find answers Ok with an empty optional, not an error, so a miss is not a
  // failure.
  for (std::string_view path : {"index.html", "/INDEX.HTML", "/Index.html", "/index.html/", "//index.html",
                                "/index.html?x", "/./index.html", "/assets/", "/missing.js", "", "/"}) {
    SCOPED_TRACE(path);
    auto found = provider_.find(path);
    ASSERT_OK(found);
    EXPECT_FALSE(found->has_value());
  }
  // The root request maps to the start page only in asset_path_for_request, not in find, so "/"
  // misses above but maps here.
  EXPECT_EQ(asset_path_for_request("/"), "/index.html");
  EXPECT_EQ(asset_path_for_request(""), "/index.html");
  EXPECT_EQ(asset_path_for_request("/assets/x.js"), "/assets/x.js");
}

TEST_F(EmbeddedAssets, EveryAssetDecompressesAndScriptsAreJavaScript) {
  ASSERT_FALSE(table_.assets.empty());
  for (const EmbeddedAsset& asset : table_.assets) {
    SCOPED_TRACE(asset.path);
    EXPECT_TRUE(asset.path.starts_with("/"));
    auto found = provider_.find(asset.path);
    ASSERT_OK(found);
    ASSERT_TRUE(found->has_value());
    // plain_size is the recorded decompressed length, so equality shows the whole body came out.
    EXPECT_EQ((*found)->body.size(), asset.plain_size);
    if (is_script_path(asset.path)) {
      EXPECT_EQ((*found)->mime, "text/javascript; charset=utf-8");
    }
  }
}

TEST_F(EmbeddedAssets, PolicyAdmitsExactlyTheScriptsOfTheTable) {
  std::set<std::string> expected;
  for (const EmbeddedAsset& asset : table_.assets) {
    if (!is_script_path(asset.path)) continue;
    auto found = provider_.find(asset.path);
    ASSERT_OK(found);
    ASSERT_TRUE(found->has_value());
    const std::string source = sha256_source((*found)->body);
    // Every source has the same fixed length whatever the body's size.
    EXPECT_EQ(source.size(), 53u);
    expected.insert(source);
  }
  ASSERT_FALSE(expected.empty());
  const std::string& policy = provider_.policy();
  EXPECT_TRUE(policy.starts_with("default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' ")) << policy;
  EXPECT_EQ(policy_script_sources(policy), expected);
  // The count is compared with the set, so two scripts with identical bodies would make expected
  // smaller than script_hashes.
  EXPECT_EQ(table_.script_hashes.size(), expected.size());
}

TEST_F(EmbeddedAssets, StartPageHasAnEmptyInlineHashEntry) {
  bool found = false;
  for (const InlineHashes& page : table_.inline_hashes) {
    if (page.page != "/index.html") continue;
    found = true;
    EXPECT_TRUE(page.hashes.empty());
  }
  // found catches a table with no start page entry at all, which the loop alone would let pass.
  EXPECT_TRUE(found);
}

TEST(AssetProvider, RefusesABodyThatDoesNotDecompress) {
  static constexpr unsigned char kGarbage[] = {0xff, 0xff, 0xff, 0xff};
  const EmbeddedAsset assets[] = {{"/broken.js", "text/javascript; charset=utf-8", kGarbage, 10}};
  const AssetTable table{assets, {}, {}};
  // Building the table and the provider succeeds; the bad body is only refused when find
  // decompresses it.
  AssetProvider provider(table);
  EXPECT_ERR(provider.find("/broken.js"), "Asset error: /broken.js");
  // With no script hashes the policy ends at 'self', with no trailing space.
  EXPECT_EQ(provider.policy(), "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self'");
}

}  // namespace
}  // namespace velmaris::shell
