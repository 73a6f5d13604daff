// The cleanup wizard's actions act only below the drive they are given:
// every item from the page is checked first, and nothing outside the drive is
// touched whatever the item says.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "organize/wizard/cleanup_survey.h"
#include "organize/wizard/undo_manifest.h"
#include "organize/wizard/wizard_actions.h"
#include "organize/wizard/wizard_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::organize {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::read_test_file;
using testing::TempFolder;
using testing::write_test_file;
using Tree = std::map<std::string, std::string>;

namespace stdfs = std::filesystem;

// A drive beside a folder outside it, with a link inside the drive leading
// there and one leading back to the drive itself. Each case gets a scene of
// its own.
class Scene {
 public:
  // Builds the layout every case starts from. The drive holds a junk folder, a plain folder, two
  // folders whose names differ only by case and a suffix, and one loose song. Outside holds a
  // secret file and a "New Folder". Two links are added: one inside the drive leading out, and one
  // leading back to the drive.
  Scene() {
    write_test_file(drive_ / "Junk" / "a.mp3", "junk");
    write_test_file(drive_ / "Folder" / "f.txt", "f");
    write_test_file(drive_ / "Karaoke" / "k.zip", "k");
    write_test_file(drive_ / "karaoke old" / "o.zip", "o");
    write_test_file(drive_ / "song.mp3", "song");
    write_test_file(outside_ / "secret.mp3", "secret");
    write_test_file(outside_ / "New Folder" / "x.mp3", "x");
    // link_out sits inside the drive but leads to outside_. A path spelled "{D}/link_out/..."
    // therefore starts with the drive yet resolves beyond it, while the link entry itself still
    // lies below the drive.
    stdfs::create_directory_symlink(outside_, drive_ / "link_out");
    stdfs::create_directories(drive_ / "sub");
    // sub/toDrive leads back to the drive. "{D}/sub/toDrive/." resolves to the drive itself, and
    // "{D}/sub/toDrive/.." resolves to the drive's parent, the shared temp folder.
    stdfs::create_directory_symlink(drive_, drive_ / "sub" / "toDrive");
  }

  // The log path lies in data_, a temp folder apart from temp_. A written log therefore never
  // shows in beside_the_drive() or drive_tree(); it is seen only through logged().
  WizardSeams seams() { return WizardSeams{file_system_, clock_, data_ / "activity_log.json"}; }
  std::string drive() const { return drive_.string(); }
  // Joins with a plain "/" rather than the path operator, so a relative part carrying "..", "/."
  // or a trailing slash reaches the action spelled exactly as written.
  std::string at(const std::string& relative) const { return drive_.string() + "/" + relative; }
  std::string out(const std::string& relative) const { return (outside_ / relative).string(); }
  // `text` with "{D}" standing for the drive and "{O}" for the folder outside.
  std::string expand(std::string text) const {
    // Replaces the drive mark first, then the outside mark, on a copy of the text.
    for (const auto& [mark, value] :
         {std::pair{std::string("{D}"), drive()}, {std::string("{O}"), outside_.string()}}) {
      // Each search resumes just past the inserted value, so the replacement's own text is never
      // rescanned. For example, with drive "/t/DJ Drive" and text "{D}/Junk", the mark is found at
      // 0 and the next search starts at 11.
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
      }
    }
    return text;
  }

  // Everything beside the drive (the drive's own tree left out).
  Tree beside_the_drive() const {
    // Snapshot keys are relative to the temp root. An entry is dropped when it is exactly "DJ
    // Drive" or starts with "DJ Drive/", so a sibling such as "DJ Drive 2" would still be
    // compared. What remains is the outside folder and its contents.
    Tree tree = velmaris::testing::tree_snapshot(temp_.path());
    std::erase_if(tree,
                  [](const auto& entry) { return entry.first == "DJ Drive" || entry.first.starts_with("DJ Drive/"); });
    return tree;
  }
  // Whether any action wrote to the activity log.
  bool logged() const { return stdfs::exists(data_ / "activity_log.json"); }
  // The drive's tree, an empty trash folder left out.
  Tree drive_tree() const {
    // The snapshot is taken of the drive folder, so its keys are relative to the drive, e.g.
    // "Junk/a.mp3".
    Tree tree = velmaris::testing::tree_snapshot(drive_);
    const auto trash = tree.find(".kelv_trash");
    // The trash entry is left out only when it is a folder and empty. An action that merely
    // creates the trash still compares equal, while a trash holding anything, or one planted as a
    // file, stays in the comparison.
    if (trash != tree.end() && trash->second == "folder" && stdfs::is_empty(drive_ / ".kelv_trash")) tree.erase(trash);
    return tree;
  }

 private:
  // temp_ is declared before drive_ and outside_, so it is constructed first; their initialisers
  // depend on that order.
  TempFolder temp_;
  // A separate folder for the activity log, kept out of both tree snapshots.
  TempFolder data_;
  const stdfs::path drive_ = temp_ / "DJ Drive";
  const stdfs::path outside_ = temp_ / "Outside";
  fs::FaultInjectingFileSystem file_system_;
  // A fixed call time, so any time stamps the actions produce are the same in every run.
  FixedClock clock_{testing::kCallTime};
};

// "ok: {reply}" or "error: {text}".
std::string shown(const Result<std::string>& reply) { return reply ? "ok: " + *reply : "error: " + reply.error(); }

// Items and expected texts are written with "{D}" for the drive and "{O}" for
// the folder outside it (Scene::expand).
struct ItemCase {
  std::string label;
  // Passed through Scene::expand before the call.
  std::string item;
  // Also expanded. When not empty, it must be the only error reported.
  std::string error;  // empty: the item is done
};

// Components enough to make a path longer than PATH_MAX, each a plain name.
std::string too_long_tail() {
  // Appends 20 components of 1 + 250 characters, i.e. 5020 characters, well past the 4096-byte
  // PATH_MAX of Linux. Each component stays under the usual 255-byte name limit, so only the total
  // length is at fault.
  std::string tail;
  for (int i = 0; i < 20; ++i) tail += "/" + std::string(250, 'n');
  return tail;
}
// A name longer than any file system takes (a path whose folder cannot be
// resolved for length, though the whole is short).
const std::string kOverlongName(300, 'o');

// Runs every case through both trash actions, each on a fresh scene. The call itself must succeed;
// a refused item shows up only in result->errors. Refusals are told apart by text: "Outside the
// drive", "Not a plain name" or "Path too long".
TEST(WizardConfinement, TrashActionsTakeOnlyItemsBelowTheDrive) {
  const std::vector<ItemCase> cases = {
      {"inside", "{D}/Junk", ""},
      {"a link leading out, itself", "{D}/link_out", ""},
      {"../ outside", "{D}/../Outside/secret.mp3", "Outside the drive: {D}/../Outside/secret.mp3"},
      {"absolute outside", "{O}/secret.mp3", "Outside the drive: {O}/secret.mp3"},
      {"through a link inside the drive pointing out", "{D}/link_out/New Folder",
       "Outside the drive: {D}/link_out/New Folder"},
      {"the drive folder itself", "{D}", "Outside the drive: {D}"},
      {"the drive folder with a trailing slash", "{D}/", "Outside the drive: {D}/"},
      {"a name climbing back with ..", "{D}/Junk/..", "Outside the drive: {D}/Junk/.."},
      {"a folder inside, then /.", "{D}/Junk/.", "Not a plain name: {D}/Junk/."},
      {"a link to the drive, then /.", "{D}/sub/toDrive/.", "Not a plain name: {D}/sub/toDrive/."},
      {"a link to the drive, then /./", "{D}/sub/toDrive/./", "Not a plain name: {D}/sub/toDrive/./"},
      {"a link to the drive, then /..", "{D}/sub/toDrive/..", "Not a plain name: {D}/sub/toDrive/.."},
      {"longer than PATH_MAX", "{D}/Junk" + too_long_tail(), "Path too long: {D}/Junk" + too_long_tail()},
      {"below a name too long for the file system", "{D}/" + kOverlongName + "/a.mp3",
       "Path too long: {D}/" + kOverlongName + "/a.mp3"},
  };
  // false runs wizard_remove_junk and true runs wizard_delete_folders, so both trash actions face
  // the same cases.
  for (const bool by_folder : {false, true}) {
    for (const ItemCase& c : cases) {
      SCOPED_TRACE((by_folder ? "delete_folders, " : "remove_junk, ") + c.label);
      // A fresh scene per case, so an item trashed in one case cannot change what the next case
      // sees.
      Scene scene;
      const std::string item = scene.expand(c.item);
      // Both baselines are taken before the call, after expansion.
      const Tree beside = scene.beside_the_drive();
      const Tree drive = scene.drive_tree();
      Result<WizardActionResult> result = by_folder ? wizard_delete_folders(scene.seams(), scene.drive(), {item})
                                                    : wizard_remove_junk(scene.seams(), scene.drive(), {item});
      ASSERT_OK(result);
      EXPECT_EQ(scene.beside_the_drive(), beside) << "nothing outside the drive is touched";
      if (c.error.empty()) {
        EXPECT_THAT(result->errors, IsEmpty());
        EXPECT_EQ(result->items_processed, 1u);
        // Uses symlink_status so a trashed link_out counts as gone. exists() on the plain path
        // would follow the link to the outside folder, which must remain.
        EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(item)));
      } else {
        EXPECT_THAT(result->errors, ElementsAre(scene.expand(c.error)));
        EXPECT_EQ(result->items_processed, 0u);
        // On refusal the drive must be unchanged, apart from an empty trash folder that
        // drive_tree() ignores.
        EXPECT_EQ(scene.drive_tree(), drive);
      }
    }
  }
}

// Plants something that is not a folder where the trash goes. The whole call must then fail with
// one error, even though both items are valid, and nothing may move on either side of the drive.
TEST(WizardConfinement, ATrashThatIsNoFolderStopsEveryTrashAction) {
  const std::vector<std::pair<std::string, std::function<void(const Scene&)>>> plants = {
      {"a link to a folder outside",
       [](const Scene& s) { stdfs::create_directory_symlink(s.expand("{O}"), s.at(".kelv_trash")); }},
      {"a link leading nowhere", [](const Scene& s) { stdfs::create_symlink(s.out("gone"), s.at(".kelv_trash")); }},
      {"a file", [](const Scene& s) { write_test_file(s.at(".kelv_trash"), "not a folder"); }},
  };
  for (const auto& [label, plant] : plants) {
    for (const bool by_folder : {false, true}) {
      SCOPED_TRACE((by_folder ? "delete_folders, " : "remove_junk, ") + label);
      Scene scene;
      // Planting happens before the snapshots, so the planted entry is part of both baselines.
      plant(scene);
      const Tree beside = scene.beside_the_drive();
      const Tree drive = scene.drive_tree();
      // Both items lie inside the drive and would be accepted on their own. The expected failure
      // therefore shows the trash is checked before any item is acted on.
      const std::vector<std::string> items{scene.at("Junk"), scene.at("song.mp3")};
      const std::string error = "The drive's trash is not a folder: " + scene.at(".kelv_trash");
      if (by_folder) {
        EXPECT_ERR(wizard_delete_folders(scene.seams(), scene.drive(), items), error);
      } else {
        EXPECT_ERR(wizard_remove_junk(scene.seams(), scene.drive(), items), error);
      }
      EXPECT_EQ(scene.beside_the_drive(), beside);
      EXPECT_EQ(scene.drive_tree(), drive);
    }
  }
}

// Checks each loose file for both its source and its destination: the suggested folder and the
// file name must be plain names, and the joined destination must stay below the drive.
TEST(WizardConfinement, LooseFilesMoveOnlyWithinTheDriveUnderPlainNames) {
  struct Case {
    std::string label;
    LooseFile file;
    std::string error;  // empty: moved
  };
  // The third value in each file matches the byte count Scene wrote (4 for "song", 6 for
  // "secret"). Destination errors name either the raw bad name or the joined path, e.g.
  // "{D}/link_out/song.mp3" for a suggested folder that is a link leading out.
  const std::vector<Case> cases = {
      {"inside", {"song.mp3", "{D}/song.mp3", 4, "mp3", "Audio"}, ""},
      {"../ outside source",
       {"secret.mp3", "{D}/../Outside/secret.mp3", 6, "mp3", "Audio"},
       "Outside the drive: {D}/../Outside/secret.mp3"},
      {"absolute outside source",
       {"secret.mp3", "{O}/secret.mp3", 6, "mp3", "Audio"},
       "Outside the drive: {O}/secret.mp3"},
      {"a source through a link inside the drive pointing out",
       {"secret.mp3", "{D}/link_out/secret.mp3", 6, "mp3", "Audio"},
       "Outside the drive: {D}/link_out/secret.mp3"},
      {"the drive folder itself", {"DJ Drive", "{D}", 0, "dj drive", "Other"}, "Outside the drive: {D}"},
      {"a suggested folder climbing out",
       {"song.mp3", "{D}/song.mp3", 4, "mp3", "../../OUT"},
       "Not a plain name: ../../OUT"},
      {"an absolute suggested folder", {"song.mp3", "{D}/song.mp3", 4, "mp3", "{O}/OUT"}, "Not a plain name: {O}/OUT"},
      {"a file name climbing out", {"../../x.mp3", "{D}/song.mp3", 4, "mp3", "Audio"}, "Not a plain name: ../../x.mp3"},
      {"a file name of ..", {"..", "{D}/song.mp3", 4, "mp3", "Audio"}, "Not a plain name: .."},
      {"a suggested folder that is a link pointing out",
       {"song.mp3", "{D}/song.mp3", 4, "mp3", "link_out"},
       "Outside the drive: {D}/link_out/song.mp3"},
      {"a source through a link to the drive, then /.",
       {"toDrive", "{D}/sub/toDrive/.", 0, "", "Audio"},
       "Not a plain name: {D}/sub/toDrive/."},
      {"a source through a link to the drive, then /..",
       {"sub", "{D}/sub/toDrive/..", 0, "", "Audio"},
       "Not a plain name: {D}/sub/toDrive/.."},
      {"a source longer than PATH_MAX",
       {"song.mp3", "{D}/Folder" + too_long_tail() + "/song.mp3", 4, "mp3", "Audio"},
       "Path too long: {D}/Folder" + too_long_tail() + "/song.mp3"},
      {"a suggested folder too long for the file system",
       {"song.mp3", "{D}/song.mp3", 4, "mp3", kOverlongName},
       "Path too long: {D}/" + kOverlongName + "/song.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scene scene;
    LooseFile file = c.file;
    // Both the source path and the suggested folder are expanded, since some cases write "{O}" in
    // the folder. The file name is passed as written.
    file.path = scene.expand(file.path);
    file.suggested_folder = scene.expand(file.suggested_folder);
    const Tree beside = scene.beside_the_drive();
    const Tree drive = scene.drive_tree();
    // value() requires the call as a whole to succeed; a refused file appears only in
    // result.errors.
    const WizardActionResult result = wizard_move_loose_files(scene.seams(), scene.drive(), {file}).value();
    EXPECT_EQ(scene.beside_the_drive(), beside) << "nothing outside the drive is touched";
    if (c.error.empty()) {
      EXPECT_THAT(result.errors, IsEmpty());
      // A moved file must arrive under suggested_folder/filename inside the drive with its
      // original contents.
      EXPECT_EQ(read_test_file(scene.at(file.suggested_folder + "/" + file.filename)), "song");
    } else {
      EXPECT_THAT(result.errors, ElementsAre(scene.expand(c.error)));
      EXPECT_EQ(result.items_processed, 0u);
      // Covers the destination folder too: a refused file must not leave an empty "Audio" or
      // similar behind.
      EXPECT_EQ(scene.drive_tree(), drive) << "not even a folder is made";
    }
  }
}

// A new name matching an existing entry turns the rename into a merge, so "Karaoke" and "link_out"
// as names exercise the merge path. Renaming link_out itself moves the link entry, not its target.
TEST(WizardConfinement, RenameActsOnlyOnFoldersBelowTheDrive) {
  struct Case {
    std::string label;
    std::string folder;
    std::string new_name;
    std::string reply;  // as shown()
  };
  const std::vector<Case> cases = {
      {"inside", "{D}/Folder", "Renamed", "ok: {D}/Renamed"},
      {"a link leading out, itself", "{D}/link_out", "moved link", "ok: {D}/moved link"},
      {"the drive folder itself", "{D}", "Renamed", "error: Outside the drive: {D}"},
      {"the drive folder with a trailing slash", "{D}/", "Renamed", "error: Outside the drive: {D}/"},
      {"absolute outside", "{O}/New Folder", "Renamed", "error: Outside the drive: {O}/New Folder"},
      {"../ outside", "{D}/../Outside/New Folder", "Renamed", "error: Outside the drive: {D}/../Outside/New Folder"},
      {"through a link inside the drive pointing out", "{D}/link_out/New Folder", "Renamed",
       "error: Outside the drive: {D}/link_out/New Folder"},
      {"a new name with /", "{D}/Folder", "a/b", "error: Not a plain name: a/b"},
      {"a new name climbing out", "{D}/Folder", "../Outside", "error: Not a plain name: ../Outside"},
      {"a new name of ..", "{D}/Folder", "..", "error: Not a plain name: .."},
      {"a merge into a link pointing out", "{D}/Folder", "link_out", "error: Outside the drive: {D}/link_out"},
      {"a merge of a link pointing out", "{D}/link_out", "Karaoke", "error: Outside the drive: {D}/link_out"},
      {"a link to the drive, then /.", "{D}/sub/toDrive/.", "Renamed", "error: Not a plain name: {D}/sub/toDrive/."},
      {"a link to the drive, then /..", "{D}/sub/toDrive/..", "Renamed", "error: Not a plain name: {D}/sub/toDrive/.."},
      {"a folder longer than PATH_MAX", "{D}/Folder" + too_long_tail(), "Renamed",
       "error: Path too long: {D}/Folder" + too_long_tail()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scene scene;
    const Tree beside = scene.beside_the_drive();
    const Tree drive = scene.drive_tree();
    // Only the folder is expanded. The new name is passed as written, so its own refusal text
    // quotes it unchanged.
    const Result<std::string> reply =
        rename_or_merge_folder(scene.seams(), scene.drive(), scene.expand(c.folder), c.new_name);
    EXPECT_EQ(shown(reply), scene.expand(c.reply));
    EXPECT_EQ(scene.beside_the_drive(), beside) << "nothing outside the drive is touched";
    // Only a refused call must leave the drive as it was; a successful rename changes it.
    if (!reply) {
      EXPECT_EQ(scene.drive_tree(), drive);
    }
  }
}

// Five of the six sources are refused, each with its own error, in the order given. Only "karaoke
// old" is merged into the existing Karaoke folder, and the one file it held is counted in the
// detail line.
TEST(WizardConfinement, MergeSimilarRefusesEachOutsideItemAndMergesTheRest) {
  Scene scene;
  const Tree beside = scene.beside_the_drive();
  const WizardActionResult result =
      wizard_merge_similar(scene.seams(), scene.drive(),
                           {scene.out("New Folder"), scene.at("../Outside/New Folder"), scene.at("link_out/New Folder"),
                            scene.drive(), scene.at("link_out"), scene.at("karaoke old")},
                           "Karaoke")
          .value();
  EXPECT_THAT(result.errors,
              ElementsAre("Outside the drive: " + scene.out("New Folder"),
                          "Outside the drive: " + scene.at("../Outside/New Folder"),
                          "Outside the drive: " + scene.at("link_out/New Folder"),
                          "Outside the drive: " + scene.drive(), "Outside the drive: " + scene.at("link_out")));
  EXPECT_THAT(result.details, ElementsAre("Merged 1 files into existing folder Karaoke"));
  EXPECT_EQ(read_test_file(scene.at("Karaoke/o.zip")), "o");
  EXPECT_EQ(scene.beside_the_drive(), beside);

  // Reuses the scene after the first merge. A target that is not a plain name is refused once per
  // source, giving two identical errors, and Folder keeps its file.
  const WizardActionResult refused =
      wizard_merge_similar(scene.seams(), scene.drive(), {scene.at("Folder"), scene.at("Junk")}, "a/b").value();
  EXPECT_THAT(refused.errors, ElementsAre("Not a plain name: a/b", "Not a plain name: a/b"));
  EXPECT_TRUE(stdfs::exists(scene.at("Folder/f.txt")));
}

// An earlier item of the same call can turn a path that was inside into a
// way out: here the link is trashed (allowed), and the later items name a
// path through a trashed link of the same name, or a loose file through a
// link moved into place by the item before.
TEST(WizardConfinement, AnItemMovedEarlierInTheCallIsSeenByTheItemsAfterIt) {
  {
    // Three items in one call: a path inside the trash is refused as the wizard's own, link_out
    // itself is trashed, and a path below the trash under the link's name is then refused as
    // outside the drive. Exactly one item counts as processed.
    Scene scene;
    const Tree beside = scene.beside_the_drive();
    Result<WizardActionResult> result = wizard_remove_junk(
        scene.seams(), scene.drive(),
        {scene.at(".kelv_trash/link_out/z"), scene.at("link_out"), scene.at(".kelv_trash/link_out/New Folder")});
    ASSERT_OK(result);
    EXPECT_EQ(result->items_processed, 1u);
    EXPECT_THAT(result->errors, ElementsAre("The wizard's own trash and undo record are not items: " +
                                                scene.at(".kelv_trash/link_out/z"),
                                            "Outside the drive: " + scene.at(".kelv_trash/link_out/New Folder")));
    EXPECT_EQ(scene.beside_the_drive(), beside);
  }
  {
    // The first file names Folder/lnk before it exists, and its error text is not checked. The
    // second moves the link_out link into Folder under the name lnk. The same path named again now
    // leads outside and is refused.
    Scene scene;
    const Tree beside = scene.beside_the_drive();
    const WizardActionResult result =
        wizard_move_loose_files(scene.seams(), scene.drive(),
                                {LooseFile{"secret.mp3", scene.at("Folder/lnk/secret.mp3"), 6, "mp3", "Audio"},
                                 LooseFile{"lnk", scene.at("link_out"), 0, "", "Folder"},
                                 LooseFile{"secret.mp3", scene.at("Folder/lnk/secret.mp3"), 6, "mp3", "Audio"}})
            .value();
    EXPECT_EQ(result.items_processed, 1u);
    // Asserted before indexing, so a wrong error count stops the case instead of reading past the
    // end.
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[1], "Outside the drive: " + scene.at("Folder/lnk/secret.mp3"));
    EXPECT_EQ(scene.beside_the_drive(), beside);
    EXPECT_FALSE(stdfs::exists(scene.at("Audio/secret.mp3")));
  }
}

// The trash and the undo manifest are the wizard's own: no action takes them,
// or anything in the trash, as an item, a destination or a new name, in any
// letter case or spelling of the drive, nor merges out of or into them
// through a link, and nothing on the drive changes.
TEST(WizardConfinement, TheWizardsOwnFilesAreNeverItemsOrTargets) {
  using Run = std::function<std::vector<std::string>(Scene&)>;
  // Each factory returns a Run that captures its strings by value, so the case table can outlive
  // the arguments. Each Run reports only the error list of one call.
  auto junk = [](std::string item) -> Run {
    return [item](Scene& s) { return wizard_remove_junk(s.seams(), s.drive(), {s.expand(item)}).value().errors; };
  };
  auto trash = [](std::string item) -> Run {
    return [item](Scene& s) { return wizard_delete_folders(s.seams(), s.drive(), {s.expand(item)}).value().errors; };
  };
  auto rename = [](std::string folder, std::string name) -> Run {
    return [folder, name](Scene& s) {
      const Result<std::string> reply = rename_or_merge_folder(s.seams(), s.drive(), s.expand(folder), name);
      // Maps a successful rename to no errors and a refusal to one, so all actions compare the
      // same way.
      return reply ? std::vector<std::string>{} : std::vector<std::string>{reply.error()};
    };
  };
  auto merge = [](std::string folder, std::string target) -> Run {
    return [folder, target](Scene& s) {
      return wizard_merge_similar(s.seams(), s.drive(), {s.expand(folder)}, target).value().errors;
    };
  };
  auto loose = [](std::string filename, std::string path, std::string folder) -> Run {
    return [filename, path, folder](Scene& s) {
      // The size and extension are fixed at 1 and "mp3"; the cases vary only the name, source and
      // folder.
      const LooseFile file{filename, s.expand(path), 1, "mp3", folder};
      return wizard_move_loose_files(s.seams(), s.drive(), {file}).value().errors;
    };
  };
  const std::string own = "The wizard's own trash and undo record are not items: ";
  // The third element is the path the refusal must name after expansion. It may be the would-be
  // destination, e.g. "{D}/.kelv_trash" for a rename to the trash's name, rather than the item
  // given.
  const std::vector<std::tuple<std::string, Run, std::string>> cases = {
      {"junk: the manifest", junk("{D}/.kelv_undo_manifest.json"), "{D}/.kelv_undo_manifest.json"},
      {"junk: the trash", junk("{D}/.kelv_trash"), "{D}/.kelv_trash"},
      {"junk: the trash through a link to the drive", junk("{D}/sub/toDrive/.kelv_trash"),
       "{D}/sub/toDrive/.kelv_trash"},
      {"delete: a folder in the trash", trash("{D}/.kelv_trash/Old_120000"), "{D}/.kelv_trash/Old_120000"},
      {"delete: the trash in capitals", trash("{D}/.KELV_TRASH"), "{D}/.KELV_TRASH"},
      {"rename to the trash's name", rename("{D}/Folder", ".kelv_trash"), "{D}/.kelv_trash"},
      {"rename to the trash's name in capitals", rename("{D}/Folder", ".KELV_TRASH"), "{D}/.KELV_TRASH"},
      {"rename to the manifest's name", rename("{D}/Folder", ".kelv_undo_manifest.json"),
       "{D}/.kelv_undo_manifest.json"},
      {"rename the trash", rename("{D}/.kelv_trash", "Trash"), "{D}/.kelv_trash"},
      {"merge into the trash", merge("{D}/Folder", ".kelv_trash"), "{D}/.kelv_trash"},
      {"merge of a link to the trash", rename("{D}/to trash", "Karaoke"), "{D}/to trash"},
      {"merge into a link to the trash", rename("{D}/Folder", "to trash"), "{D}/to trash"},
      {"merge similar into a link to the trash", merge("{D}/Folder", "to trash"), "{D}/to trash"},
      {"a loose file into the trash", loose("song.mp3", "{D}/song.mp3", ".kelv_trash"), "{D}/.kelv_trash/song.mp3"},
      {"a loose file out of the trash", loose("old.mp3", "{D}/.kelv_trash/Old_120000/old.mp3", "Audio"),
       "{D}/.kelv_trash/Old_120000/old.mp3"},
      {"the manifest as a loose file", loose(".kelv_undo_manifest.json", "{D}/.kelv_undo_manifest.json", "Other"),
       "{D}/.kelv_undo_manifest.json"},
  };
  for (const auto& [label, run, refused] : cases) {
    SCOPED_TRACE(label);
    Scene scene;
    // Writing a file inside the trash also creates the trash folder. Because it is not empty,
    // drive_tree() keeps it in the comparison.
    write_test_file(scene.at(".kelv_trash/Old_120000/old.mp3"), "old");
    write_test_file(scene.at(".kelv_undo_manifest.json"), "[]");
    // "to trash" is a link inside the drive leading to the trash, used for the cases that reach
    // the trash through a link.
    stdfs::create_directory_symlink(scene.at(".kelv_trash"), scene.at("to trash"));
    const Tree drive = scene.drive_tree();
    // Exactly one error, carrying the shared prefix and the expected path.
    EXPECT_THAT(run(scene), ElementsAre(own + scene.expand(refused)));
    EXPECT_EQ(scene.drive_tree(), drive);
  }
}

// The trash is never a drive, however the drive path reaches it: the survey,
// every action and the undo refuse it as a whole, and nothing on the drive
// changes (no trash made inside the trash, no item moved, no record written
// or marked), nor is anything logged.
TEST(WizardConfinement, TheTrashIsNeverADrive) {
  using Run = std::function<std::string(Scene&, const std::string& drive)>;
  // Maps success to "(done)", so a call that wrongly succeeds shows up as a mismatched string.
  // Being generic, it serves every result type below.
  auto error_of = [](const auto& result) { return result ? std::string("(done)") : result.error(); };
  const std::vector<std::pair<std::string, Run>> calls = {
      {"survey",
       [&](Scene& s, const std::string& d) {
         const testing::SpaceOnly space;
         // The survey gets the scene's file system in its own seams, so it sees the same disk as
         // the actions.
         return error_of(scan_for_cleanup(d, false, SurveySeams{s.seams().file_system, space, {}}));
       }},
      {"remove junk",
       [&](Scene& s, const std::string& d) { return error_of(wizard_remove_junk(s.seams(), d, {d + "/Pop_120000"})); }},
      {"delete folders",
       [&](Scene& s, const std::string& d) {
         return error_of(wizard_delete_folders(s.seams(), d, {d + "/Pop_120000"}));
       }},
      {"move loose files",
       [&](Scene& s, const std::string& d) {
         return error_of(
             wizard_move_loose_files(s.seams(), d, {{"song.mp3", d + "/Pop_120000/song.mp3", 4, "mp3", "Audio"}}));
       }},
      {"rename",
       [&](Scene& s, const std::string& d) {
         return error_of(rename_or_merge_folder(s.seams(), d, d + "/Pop_120000", "Pop"));
       }},
      {"merge similar",
       [&](Scene& s, const std::string& d) {
         return error_of(wizard_merge_similar(s.seams(), d, {d + "/Pop_120000"}, "Karaoke"));
       }},
      {"undo", [&](Scene& s, const std::string& d) { return error_of(wizard_undo_last(s.seams().file_system, d)); }},
  };
  // These spellings all reach the trash: directly, with a trailing slash, in capitals, a folder
  // inside it, a name inside it that does not exist, link T leading to it, a path through T, and a
  // route that climbs back with "..".
  const std::vector<std::string> drives = {
      "{D}/.kelv_trash",
      "{D}/.kelv_trash/",
      "{D}/.KELV_TRASH",
      "{D}/.kelv_trash/Pop_120000",
      "{D}/.kelv_trash/Not There Yet",
      "{D}/T",
      "{D}/T/Pop_120000",
      "{D}/Folder/../.kelv_trash",
  };
  for (const std::string& spelt : drives) {
    for (const auto& [label, run] : calls) {
      SCOPED_TRACE(spelt + ", " + label);
      Scene scene;
      // Inside the trash, a folder is dressed as a drive: a song, a Karaoke folder and a
      // serialized undo manifest with one entry. Every action, and undo, would therefore have
      // something to act on if it took that folder as the drive.
      write_test_file(scene.at(".kelv_trash/Pop_120000/song.mp3"), "pop");
      write_test_file(scene.at(".kelv_trash/Pop_120000/Karaoke/k.zip"), "k");
      write_test_file(scene.at(".kelv_trash/Pop_120000/.kelv_undo_manifest.json"),
                      serialize_undo_entries({UndoEntry{"2025-03-14 12:00:00", "trash", scene.at("Pop"),
                                                        scene.at(".kelv_trash/Pop_120000"), true, scene.drive()}}));
      stdfs::create_directory_symlink(scene.at(".kelv_trash"), scene.at("T"));
      // Uses the full snapshot rather than drive_tree(), so even an empty trash or folder made by
      // the call counts as a change.
      const Tree drive = velmaris::testing::tree_snapshot(scene.drive());
      const Tree beside = scene.beside_the_drive();
      const std::string drive_path = scene.expand(spelt);
      // The refusal quotes the drive path exactly as spelt, trailing slash, capitals or ".."
      // included.
      EXPECT_EQ(run(scene, drive_path), "The wizard's own trash is not a drive: " + drive_path);
      EXPECT_EQ(velmaris::testing::tree_snapshot(scene.drive()), drive);
      EXPECT_EQ(scene.beside_the_drive(), beside);
      // A refused call must also leave no log file in data_.
      EXPECT_FALSE(scene.logged());
    }
  }
}

// Renaming a folder to its own name is refused and leaves no entry: the next
// undo reverts the change made before it.
TEST(WizardConfinement, ARenameToTheSameNameHidesNoOlderEntry) {
  // Removing the junk records one undo entry. The same-name rename must then fail without adding
  // another, so the single undo restores Junk while Folder stays in place.
  Scene scene;
  ASSERT_OK(wizard_remove_junk(scene.seams(), scene.drive(), {scene.at("Junk")}));
  EXPECT_FALSE(rename_or_merge_folder(scene.seams(), scene.drive(), scene.at("Folder"), "Folder"));
  ASSERT_OK(wizard_undo_last(scene.seams().file_system, scene.drive()));
  EXPECT_EQ(read_test_file(scene.at("Junk/a.mp3")), "junk");
  EXPECT_TRUE(stdfs::exists(scene.at("Folder/f.txt")));
}

}  // namespace
}  // namespace velmaris::organize
