#pragma once

// The songs of the chosen gig types' lists that a scan lacks, once each: a
// list of songs to buy.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris {

struct ShoppingListItem {
  std::string title;   // as the list holds it
  std::string artist;  // as the list holds it
  std::string category;
  std::string gig_type;  // the gig-type text, as given, under which the song was first missing
};
VELMARIS_RECORD(ShoppingListItem, title, artist, category, gig_type);

}  // namespace velmaris

namespace velmaris::gigs {

// For each gig type in the order given, the songs of its list
// (select_song_list: an unknown text selects the karaoke list) that the scan
// does not hold (top_n_coverage's rule), in list order, skipping a song whose
// "title:artist", fully lower-cased, is already listed. The scan's names are
// read once for all types. An empty `gig_types` opens no database and gives
// an empty list. Fails, with nothing of the earlier types, with the texts of
// open_profile_db or match_scan_names. Only reads.
[[nodiscard]] Result<std::vector<ShoppingListItem>> export_shopping_list(std::string_view scan_id,
                                                                         std::string_view drive_name,
                                                                         std::span<const std::string> gig_types);

// The same on an open profile database.
[[nodiscard]] Result<std::vector<ShoppingListItem>> export_shopping_list(db::Connection& db, std::string_view scan_id,
                                                                         std::span<const std::string> gig_types);

}  // namespace velmaris::gigs
