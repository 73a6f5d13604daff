/*
 * Supplies one fully populated organisation analysis for the reader's tests. The
 * using-declarations bring the nested record types into the test namespace so tests can name them
 * unqualified. full_analysis builds a fresh OrganizeAnalysis by value on every call, so each test
 * may change its copy without affecting others.
 */
#pragma once

// A realistic family of nested records for the reader's tests: the
// organisation analysis of one scan, every field required.

#include "organize/analysis/organize_analysis.h"

namespace velmaris::json::testing {

using velmaris::CaseCollision;
using velmaris::CleanupItem;
using velmaris::CleanupTarget;
using velmaris::DuplicateFolderGroup;
using velmaris::EmptyFolder;
using velmaris::FolderInfo;
using velmaris::MetadataFolderGroup;
using velmaris::MetadataJunk;
using velmaris::MislabeledFolder;
using velmaris::MisspelledFolder;
using velmaris::OrganizeAnalysis;
using velmaris::ScatteredFile;
using velmaris::ScatteredGroup;
using velmaris::SplitDjFile;
using velmaris::SplitDjSet;
using velmaris::SuspiciousFolder;

// The same analysis with one element in every list.
inline OrganizeAnalysis full_analysis() {
  OrganizeAnalysis analysis;
  analysis.drive_name = "Gig Drive";
  analysis.scan_id = "9b2f";
  // The target's own file and byte counts (3, 4096) match the totals set just below, so the
  // analysis stays consistent.
  analysis.cleanup_targets = {{"Cache", "Application caches", {{"/Volumes/Gig Drive/.cache", 3, 4096}}, 3, 4096}};
  analysis.cleanup_total_files = 3;
  analysis.cleanup_total_bytes = 4096;
  analysis.empty_folders = {{"/Volumes/Gig Drive/Empty", 1}};
  analysis.duplicate_folders = {
      {"karaoke", "Karaoke (2 folders)", {{"/Volumes/Gig Drive/Karaoke", "Karaoke", 10, 1000}}}};
  analysis.scattered_content = {
      {"Karaoke", "Karaoke outside its folder", {"Karaoke"}, {{"/v/a.cdg", "a.cdg", "karaoke", 12, "Music"}}, 1}};
  analysis.suspicious_folders = {{"/v/Backup", "Backup", "Looks like a backup", 2, 20}};
  analysis.case_collisions = {{{"/v/Pop", "/v/pop"}, "pop", "Names differ only in case"}};
  analysis.mislabeled_folders = {
      {"/v/Karaoke", "Karaoke", "karaoke", {{"audio", 7}, {"karaoke", 1}}, 8, "Mostly audio"}};
  // The two totals equal the single folder entry's counts, as with the cleanup totals above.
  analysis.metadata_junk = {2, 8192, {{"/v/Music", 2, 8192}}};
  analysis.misspelled_folders = {{"/v/Karoake", "Karoake", "Karaoke", 0.875}};
  analysis.split_dj_sets = {{"song", {{"Song (Clean).mp3", "/v/A/Song (Clean).mp3", "A", "Clean"}}, 2}};
  return analysis;
}

}  // namespace velmaris::json::testing
