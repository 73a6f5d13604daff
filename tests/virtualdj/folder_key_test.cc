/*
 * Covers folder_key, which names the group a path is counted under, and DrivePathForms, which
 * converts between a database's /Volumes/<name>/ form and the drive's local mount point in both
 * directions.
 */
#include "virtualdj/folder_key.h"

#include <gtest/gtest.h>

#include <string>

#include "virtualdj/drive_path_forms.h"

namespace velmaris::virtualdj {
namespace {

// For /Volumes/<name>/... paths the key is the component after the drive name (the file name
// itself if it sits directly there), with repeated slashes collapsed. Other paths key on their
// first component. A lone file under "/" keys as "/", the root alone as "(root)", and a bare file
// name or a backslash path as "". The match is case-sensitive: "/volumes" keys as "volumes".
TEST(FolderKeyTest, NamesTheTopFolderOnTheDriveOrWhatThePathHas) {
  struct Case {
    std::string path;
    std::string key;
  };
  const Case cases[] = {
      {"/Volumes/DRIVE/Karaoke/a.mp3", "Karaoke"},
      {"/Volumes/DRIVE/Karaoke/Pop/b.mp3", "Karaoke"},
      {"/Volumes/DRIVE/c.mp3", "c.mp3"},
      {"//Volumes//DRIVE//Karaoke//a.mp3", "Karaoke"},
      {"/Users/me/Music/d.mp3", "Users"},
      {"/volumes/DRIVE/Karaoke/a.mp3", "volumes"},
      {"Volumes/DRIVE/x.mp3", "x.mp3"},
      {"/Volumes/DRIVE", "Volumes"},
      {"/Music/a.mp3", "Music"},
      {"Music/a.mp3", "Music"},
      {"/a.mp3", "/"},
      {"/a.mp3/", "/"},
      {"a.mp3", ""},
      {"C:\\Music\\Karaoke\\a.mp3", ""},
      {"/", "(root)"},
      {"///", "(root)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folder_key(c.path), c.key);
  }
}

// local_path rewrites a Volumes path only when its name equals the drive folder's last component
// exactly, in the same letter case, and a slash follows that name; anything else comes back
// unchanged. A drive already mounted at /Volumes/GIGS, or one with no name ("/" or ""), leaves
// paths alone.
TEST(DrivePathFormsTest, FindsVolumesPathsUnderTheDrivesOwnMountPoint) {
  struct Case {
    std::string drive;
    std::string database_path;
    std::string local;
  };
  const Case cases[] = {
      {"/media/dj/GIGS", "/Volumes/GIGS/Karaoke/a.mp3", "/media/dj/GIGS/Karaoke/a.mp3"},
      {"/media/dj/GIGS/", "/Volumes/GIGS/a.mp3", "/media/dj/GIGS/a.mp3"},
      {"/run/media/dj/GIGS", "/Volumes/GIGS/", "/run/media/dj/GIGS/"},
      {"/media/dj/GIGS", "/Volumes/GIGS", "/Volumes/GIGS"},
      {"/media/dj/GIGS", "/Volumes/GIGS2/a.mp3", "/Volumes/GIGS2/a.mp3"},
      {"/media/dj/GIGS", "/Volumes/gigs/a.mp3", "/Volumes/gigs/a.mp3"},
      {"/media/dj/GIGS", "/media/dj/GIGS/a.mp3", "/media/dj/GIGS/a.mp3"},
      {"/Volumes/GIGS", "/Volumes/GIGS/a.mp3", "/Volumes/GIGS/a.mp3"},
      {"/", "/Volumes//a.mp3", "/Volumes//a.mp3"},
      {"", "/Volumes//a.mp3", "/Volumes//a.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive + " | " + c.database_path);
    EXPECT_EQ(DrivePathForms(c.drive).local_path(c.database_path), c.local);
  }
}

// volumes_form is the reverse and applies only to prefixes strictly below the drive. The drive
// itself, a sibling that merely shares its text (GIGSX), or a drive already under /Volumes gives
// nullopt.
TEST(DrivePathFormsTest, GivesAVolumesFormOnlyForPrefixesUnderTheDrive) {
  struct Case {
    std::string drive;
    std::string prefix;
    std::optional<std::string> volumes;
  };
  const Case cases[] = {
      {"/media/dj/GIGS", "/media/dj/GIGS/Karaoke", "/Volumes/GIGS/Karaoke"},
      {"/media/dj/GIGS/", "/media/dj/GIGS/", "/Volumes/GIGS/"},
      {"/media/dj/GIGS", "/media/dj/GIGS", std::nullopt},
      {"/media/dj/GIGS", "/media/dj/GIGSX/a", std::nullopt},
      {"/media/dj/GIGS", "/Volumes/GIGS/a", std::nullopt},
      {"/Volumes/GIGS", "/Volumes/GIGS/a", std::nullopt},
      {"/", "/a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive + " | " + c.prefix);
    EXPECT_EQ(DrivePathForms(c.drive).volumes_form(c.prefix), c.volumes);
  }
}

}  // namespace
}  // namespace velmaris::virtualdj
