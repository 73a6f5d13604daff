/*
 * Checks recommend_hardware, which turns a drive's protocol, disk type, size in bytes, used
 * percentage and name into recommendations and warnings. The first test pins each rule at its edge
 * through a table of cases, comparing a one-line summary per recommendation and the exact warning
 * texts. The second compares the whole advice as json::write_compact renders it, and checks the
 * texts of the backup and maintenance advice. The third checks that the size in gigabytes is
 * rounded to one decimal, with halves away from zero.
 */
#include "drivehealth/hardware_recommendations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.h"

namespace velmaris::drivehealth {
namespace {

// 2^30 bytes. Sizes in the cases are whole multiples of it, so "500 GB" below means 500 × 2^30
// bytes, and one byte more crosses a threshold.
constexpr std::uint64_t kGib = 1073741824;

// "{category} {priority} {product} {estimated_price}" per recommendation.
std::vector<std::string> summary(const HardwareAdvice& advice) {
  std::vector<std::string> lines;
  for (const HardwareRecommendation& item : advice.recommendations) {
    // The priority goes through the JSON writer, so it shows with its quotes, as in "Critical"
    // within the expected strings below.
    lines.push_back(item.category + " " + json::write_compact(item.priority) + " " + item.product + " " +
                    item.estimated_price);
  }
  return lines;
}

TEST(HardwareRecommendationsTest, TheRulesAtTheirEdges) {
  // The expected summaries. Each names a category, then the quoted priority, the product and the
  // price range.
  const std::string storage_2tb = R"(Storage Upgrade "Critical" Samsung T7 2TB $99-$129)";
  const std::string storage_4tb = R"(Storage Upgrade "Critical" Samsung T7 Shield 4TB $199-$249)";
  const std::string speed = R"(Speed Upgrade "High" USB 3.0/3.1 SSD (Samsung T7, SanDisk Extreme) $79-$149)";
  const std::string ssd = R"(SSD Upgrade "High" Samsung T7 or SanDisk Extreme Portable SSD $79-$199 depending on size)";
  const std::string pro = R"(Pro Upgrade "Medium" Thunderbolt 3/4 NVMe enclosure + NVMe SSD $150-$300)";
  const std::string backup_1tb = R"(Backup "Medium" Second 1TB SSD for backup $79-$129)";
  const std::string backup_2tb = R"(Backup "Medium" Second 2TB SSD for backup $79-$129)";
  const std::string backup_4tb = R"(Backup "Medium" Second 4TB SSD for backup $199-$249)";
  const std::string maintenance = "Maintenance \"Low\" Current setup looks good \u2014";
  const std::string usb2 = "Drive connected via USB 2.0 \u2014 10x slower than USB 3.0!";
  // Builds the full-drive warning from the percentage as the text shows it, which is rounded to a
  // whole number.
  const auto full = [](const char* shown) {
    return std::string("Drive is ") + shown + "% full \u2014 running out of space!";
  };
  struct Case {
    const char* name;
    const char* protocol;
    const char* disk_type;
    std::uint64_t total_bytes;
    double used;
    std::vector<std::string> recommendations;
    std::vector<std::string> warnings;
  };
  // 90.0 gives no warning, while 90.5 already counts as full and still shows "90". The threshold
  // therefore tests the raw value, and only the shown number is rounded, with ties to even; 91.5
  // shows 92. At exactly 1000 GB the storage advice is the 4TB drive and the backup is still the
  // 1TB one. The same size plus one byte gives the 2TB backup.
  const Case cases[] = {
      {"90% is not full", "PCI-Express", "SSD", 100 * kGib, 90.0, {maintenance}, {}},
      {"90.5% shows 90 (ties to even)", "PCI-Express", "SSD", 100 * kGib, 90.5, {storage_2tb}, {full("90")}},
      {"91.2% shows 91", "PCI-Express", "SSD", 100 * kGib, 91.2, {storage_2tb}, {full("91")}},
      {"91.5% shows 92", "PCI-Express", "SSD", 100 * kGib, 91.5, {storage_2tb}, {full("92")}},
      {"exactly 1000 GB and full", "Thunderbolt", "SSD", 1000 * kGib, 95.0, {storage_4tb, backup_1tb}, {full("95")}},
      {"USB without a version", "USB", "SSD", 100 * kGib, 10.0, {speed}, {usb2}},
      {"USB 3.1", "USB 3.1", "SSD", 100 * kGib, 10.0, {maintenance}, {}},
      {"no USB", "SATA", "SSD", 100 * kGib, 10.0, {maintenance}, {}},
      {"External on USB", "USB", "External", 100 * kGib, 10.0, {speed, ssd}, {usb2}},
      {"External on Thunderbolt", "Thunderbolt", "External", 3000 * kGib, 10.0, {backup_4tb}, {}},
      {"HDD even on Thunderbolt", "Thunderbolt", "HDD", 100 * kGib, 10.0, {ssd}, {}},
      {"exactly 500 GB", "PCI-Express", "SSD", 500 * kGib, 10.0, {maintenance}, {}},
      {"just above 500 GB", "PCI-Express", "SSD", 500 * kGib + 1, 10.0, {backup_1tb}, {}},
      {"just above 1000 GB", "PCI-Express", "SSD", 1000 * kGib + 1, 10.0, {backup_2tb}, {}},
      {"exactly 2000 GB", "PCI-Express", "SSD", 2000 * kGib, 10.0, {backup_2tb}, {}},
      {"just above 2000 GB", "PCI-Express", "SSD", 2000 * kGib + 1, 10.0, {pro, backup_4tb}, {}},
      {"everything at once",
       "USB 2",
       "HDD",
       4000 * kGib,
       99.0,
       {storage_4tb, speed, ssd, pro, backup_4tb},
       {full("99"), usb2}},
      {"a small, lightly used SSD on no protocol", "", "SSD", 100 * kGib, 5.0, {maintenance}, {}},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, since one loop runs all cases.
    SCOPED_TRACE(c.name);
    // The drive name "KJ" plays no part in the summary or the warnings.
    const HardwareAdvice advice = recommend_hardware(c.protocol, c.disk_type, c.total_bytes, c.used, "KJ");
    EXPECT_EQ(summary(advice), c.recommendations);
    EXPECT_EQ(advice.warnings, c.warnings);
  }
}

// The keys come in a fixed order. 500107862016 bytes / 2^30 = 465.76, which shows as 465.8.
// used_percentage keeps 91.25 as given, while the warning shows 91. The em dashes are spliced in
// between raw strings, which would not decode the escape.
TEST(HardwareRecommendationsTest, TheAdviceAsThePageReadsIt) {
  EXPECT_EQ(json::write_compact(recommend_hardware("USB", "External", 500107862016, 91.25, "DJ Gigs")),
            R"j({"current_drive":"DJ Gigs","current_protocol":"USB","current_type":"External",)j"
            R"j("current_size_gb":465.8,"used_percentage":91.25,"recommendations":[)j"
            R"j({"category":"Storage Upgrade","product":"Samsung T7 2TB",)j"
            R"j("reason":"Your drive is almost full. Upgrade to a larger SSD for room to grow.",)j"
            R"j("estimated_price":"$99-$129","speed_improvement":"Same speed, more space","priority":"Critical"},)j"
            R"j({"category":"Speed Upgrade","product":"USB 3.0/3.1 SSD (Samsung T7, SanDisk Extreme)",)j"
            R"j("reason":"USB 2.0 maxes out at 35 MB/s. USB 3.0 SSDs hit 500+ MB/s. Syncs that take 2 hours would )j"
            R"j(take 12 minutes.","estimated_price":"$79-$149","speed_improvement":"10-15x faster syncs",)j"
            R"j("priority":"High"},)j"
            R"j({"category":"SSD Upgrade","product":"Samsung T7 or SanDisk Extreme Portable SSD",)j"
            R"j("reason":"Spinning hard drives are slow and fragile. SSDs are 5x faster, shock-proof, and silent.",)j"
            R"j("estimated_price":"$79-$199 depending on size","speed_improvement":"5x faster reads, shock-proof",)j"
            R"j("priority":"High"}],"warnings":["Drive is 91% full )j"
            "\u2014"
            R"j( running out of space!","Drive connected via USB 2.0 )j"
            "\u2014"
            R"j( 10x slower than USB 3.0!"]})j");
  // 3000 GB on Thunderbolt with a lightly used SSD yields only the backup advice.
  const HardwareAdvice large = recommend_hardware("Thunderbolt", "SSD", 3000 * kGib, 10.0, "Big");
  ASSERT_EQ(large.recommendations.size(), 1u);
  EXPECT_EQ(large.recommendations[0].reason,
            "Your library is valuable. A backup drive ensures you never lose your investment. Use Velmaris Compare "
            "to verify backups.");
  EXPECT_EQ(large.recommendations[0].speed_improvement, "Peace of mind");
  // Zero bytes and zero use give the maintenance advice and a size of 0.0.
  const HardwareAdvice fine = recommend_hardware("", "SSD", 0, 0.0, "Small");
  ASSERT_EQ(fine.recommendations.size(), 1u);
  EXPECT_EQ(fine.recommendations[0].reason,
            "No urgent upgrades needed. Keep running Ziz-Evare checks and maintaining backups.");
  EXPECT_EQ(fine.recommendations[0].speed_improvement, "\u2014");
  EXPECT_EQ(fine.current_size_gb, 0.0);
}

// The exact halves land on 1.25 and 0.25, and 0.75 rounds up to 0.8.
TEST(HardwareRecommendationsTest, SizeInGigabytesRoundsHalvesAwayFromZero) {
  struct Case {
    std::uint64_t total_bytes;
    double size_gb;
  };
  const Case cases[] = {
      {500107862016, 465.8}, {kGib * 5 / 4, 1.3},  // 1.25 exactly: up, not to the even 1.2
      {kGib / 4, 0.3},                             // 0.25 exactly
      {kGib * 3 / 4, 0.8},   {2000 * kGib, 2000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total_bytes);
    // With no protocol and no use, only the size can change the result.
    EXPECT_EQ(recommend_hardware("", "SSD", c.total_bytes, 0.0, "").current_size_gb, c.size_gb);
  }
}

}  // namespace
}  // namespace velmaris::drivehealth
