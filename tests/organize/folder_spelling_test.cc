#include "organize/folder_spelling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "support/alias_file_system.h"
#include "support/temp_folder.h"

namespace velmaris::organize {
namespace {

namespace stdfs = std::filesystem;
using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

TEST(ExistingFolderSpelling, TakesTheDrivesOwnSpellingOfAFolderNotThereYet) {
  TempFolder temp;
  const stdfs::path drive = temp / "Gig";
  stdfs::create_directories(drive / "music videos");
  stdfs::create_directories(drive / "KARAOKE");
  stdfs::create_directories(drive / "karaoke");
  stdfs::create_directories(drive / "Audio");
  stdfs::create_directories(temp / "Elsewhere");
  stdfs::create_directory_symlink(temp / "Elsewhere", drive / "promo packs");
  write_test_file(drive / "vj street", "a file, not a folder");
  const std::string d = drive.string();
  fs::FaultInjectingFileSystem counted;
  FolderSpeller speller(counted);  // one for every case: each parent listed once
  struct Case {
    std::string folder;
    std::string spelt;
  };
  for (const Case& c : std::vector<Case>{
           {d + "/Music Videos", d + "/music videos"},
           {d + "/Music Videos/", d + "/music videos"},
           {d + "/Karaoke", d + "/KARAOKE"},  // the first in byte order
           {d + "/Audio", d + "/Audio"},
           {d + "/audio", d + "/Audio"},
           {d + "/Promo Packs", d + "/Promo Packs"},  // a link is never taken
           {d + "/VJ Street", d + "/VJ Street"},      // nor a file
           {d + "/Audio Music", d + "/Audio Music"},
           {d + "/Missing/Music Videos", d + "/Missing/Music Videos"},
           {d + "/..", d + "/.."},
       }) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(existing_folder_spelling(fs::PosixFileSystem::instance(), c.folder), c.spelt);
    EXPECT_EQ(speller.spelt(c.folder), c.spelt);
  }
  EXPECT_EQ(counted.count(fs::FsOp::kListFolder), 2);  // the drive and Missing

  // What the speller answered for a folder not there yet is the spelling a
  // later name differing only in letter case is given.
  EXPECT_EQ(speller.spelt(d + "/AUDIO MUSIC"), d + "/Audio Music");
}

// Where the volume ignores letter case, the asked spelling reaches the
// folder too, but the one it is stored under is the answer.
TEST(ExistingFolderSpelling, OnAVolumeThatIgnoresCaseTakesTheStoredSpelling) {
  TempFolder temp;
  const stdfs::path drive = temp / "Gig";
  stdfs::create_directories(drive / "music videos");
  velmaris::testing::AliasFileSystem ignoring_case(drive / "music videos", drive / "Music Videos");
  FolderSpeller speller(ignoring_case);
  for (const std::string& asked : {(drive / "Music Videos").string(), (drive / "music videos").string()}) {
    SCOPED_TRACE(asked);
    EXPECT_EQ(existing_folder_spelling(ignoring_case, asked), (drive / "music videos").string());
    EXPECT_EQ(speller.spelt(asked), (drive / "music videos").string());
  }
}

}  // namespace
}  // namespace velmaris::organize
