#pragma once

// Planning a reorganisation: which files of one scan move into which of five
// consolidated folders at the top of the drive. Reads the profile database
// and the drive's top-level folder names; writes nothing anywhere.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "db/media_file_row.h"
#include "organize/reorg/reorg_records.h"

namespace velmaris::organize {

// Plans the moves of `files` (a scan's non-corrupt rows, in the order the scan
// inserted them) for a drive at `drive_path`. The five folders and their
// conditions, first match wins: "VJ Street" (tag dj_service), "Promo Packs"
// (promo_pack), "Karaoke 2" (karaoke_video), "Music Videos" (music_video
// without a tag), "Audio Music" (audio); phases come in the order VJ Street,
// Karaoke 2, Promo Packs, Music Videos, Audio Music, one per folder that
// receives files. A file is passed over when its lower-cased top-level folder
// contains a lower-cased excluded entry, and counted as already organised
// when that folder is its target's name ignoring case. The first file of a
// name planned into a folder decides the others' collisions: same size
// "skip_duplicate", another size "keep_both". Linear in the files; a row
// with a negative size is passed over. The rows' paths are moved into the
// plan. A folder's destination is "{drive_path}/{name}" as the drive already
// spells it (existing_folder_spelling): a drive holding "music videos" gets
// its music videos there, not in a new "Music Videos" beside it. Both halves
// of an MP3+G pair among `files` (karaoke_pairs.h) are karaoke: neither is
// planned nor counted, whatever its type or tag, so no phase splits a pair.
ReorgPlan plan_reorganisation(fs::FileSystem& file_system, std::span<db::MediaFileRow> files,
                              std::string_view drive_name, std::string_view drive_path, std::string_view scan_id,
                              const std::vector<std::string>& excluded_folders);

// generate_reorg_plan: reads the scan's drive path and its non-corrupt files
// from the database of `drive_name` and plans them as plan_reorganisation
// does, each row as it is read (only planned files are copied). The pairs
// are found first (read_karaoke_pairs) among all the scan's rows, corrupt
// ones included: a flagged .cdg still lies beside its audio. Fails with
// open_profile_db's texts, "Scan not found: {}" (no scans row, or its read
// fails) or "Query error: {}" (the file query cannot be prepared, bound or
// stepped); a row that cannot be read (read_media_file_row refuses it, or a
// negative size) is passed over.
Result<ReorgPlan> generate_reorg_plan(fs::FileSystem& file_system, std::string_view scan_id,
                                      std::string_view drive_name, const std::vector<std::string>& excluded_folders);

}  // namespace velmaris::organize
