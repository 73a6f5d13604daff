/*
 * Lists the songs that a scan lacks across several gig types' song lists. choose_lists joins the
 * songs of each distinct selected list into one vector, so a single SongMatcher reads the scan's
 * file names once for all types. export_shopping_list then walks the gig types again in the given
 * order. It finds each list's songs in the matcher through the offset first_song_of returns, and
 * keeps every unmatched song whose lower-cased "title:artist" is not yet listed. The overload that
 * takes a drive name opens the profile database and then hands over to the one that takes an open
 * connection.
 */
#include "gigs/shopping_list.h"

#include <algorithm>
#include <unordered_set>

#include "core/text/unicode.h"
#include "db/profile_db.h"
#include "gigs/song_coverage.h"
#include "gigs/song_lists.h"
#include "gigs/song_matcher.h"

namespace velmaris::gigs {
namespace {

// The distinct lists the gig types select, their songs end to end, so that
// one matcher serves them all.
struct ChosenLists {
  std::vector<const SongList*> lists;
  // first_song runs parallel to lists: entry i is the position in songs where list i's songs
  // begin.
  std::vector<std::size_t> first_song;  // of each list in `songs`
  std::vector<SongEntry> songs;

  // The list must be one that choose_lists added; a list selected from the same gig types always
  // is, because the search compares addresses.
  std::size_t first_song_of(const SongList& list) const {
    const auto at = std::find(lists.begin(), lists.end(), &list);
    return first_song[static_cast<std::size_t>(at - lists.begin())];
  }
};

ChosenLists choose_lists(std::span<const std::string> gig_types) {
  ChosenLists chosen;
  for (const std::string& gig_type : gig_types) {
    const SongList& list = select_song_list(gig_type);
    // Several gig types may select the same list, for instance two unknown texts that both select
    // the karaoke list; that list is added once, so its songs are not matched twice.
    if (std::find(chosen.lists.begin(), chosen.lists.end(), &list) != chosen.lists.end()) continue;
    chosen.lists.push_back(&list);
    // The offset is taken before the insert. With gig types {"rock", "x"}, and a rock list of 50
    // songs, first_song is {0, 50} and the karaoke songs sit from index 50 on.
    chosen.first_song.push_back(chosen.songs.size());
    chosen.songs.insert(chosen.songs.end(), list.songs.begin(), list.songs.end());
  }
  return chosen;
}

}  // namespace

Result<std::vector<ShoppingListItem>> export_shopping_list(db::Connection& db, std::string_view scan_id,
                                                           std::span<const std::string> gig_types) {
  const ChosenLists chosen = choose_lists(gig_types);
  SongMatcher matcher(chosen.songs);
  // A failed read returns the error with no items, even those of earlier gig types.
  if (Status matched = match_scan_names(db, scan_id, matcher); !matched) return Err(matched.error());

  std::vector<ShoppingListItem> items;
  std::unordered_set<std::string> listed;
  for (const std::string& gig_type : gig_types) {
    const SongList& list = select_song_list(gig_type);
    const std::size_t first = chosen.first_song_of(list);
    for (std::size_t song = 0; song < list.songs.size(); ++song) {
      // Song `song` of this list is matcher song first + song, which is the offset choose_lists
      // recorded.
      if (matcher.found(first + song)) continue;
      const SongEntry& entry = list.songs[song];
      // The key is built from both fields lower-cased, so a song on two lists, or a gig type given
      // twice, is listed once, under the first gig type that missed it.
      if (!listed.insert(text::to_lower(entry.title) + ":" + text::to_lower(entry.artist)).second) continue;
      items.push_back(
          ShoppingListItem{std::string(entry.title), std::string(entry.artist), std::string(entry.category), gig_type});
    }
  }
  return items;
}

Result<std::vector<ShoppingListItem>> export_shopping_list(std::string_view scan_id, std::string_view drive_name,
                                                           std::span<const std::string> gig_types) {
  // An empty request returns before any database is opened.
  if (gig_types.empty()) return std::vector<ShoppingListItem>();
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(db.error());
  return export_shopping_list(*db, scan_id, gig_types);
}

}  // namespace velmaris::gigs
