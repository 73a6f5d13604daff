#pragma once

// Profile databases written directly for the gig checks, and statements
// made to fail on demand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/media_file_insert.h"
#include "db/profile_db.h"
#include "db/profile_test_fixture.h"
#include "db/scan_row.h"
#include "support/assert_ok.h"

namespace velmaris::gigs {

class GigTest : public db::ProfileTest {
 protected:
  static db::Connection open_drive(const std::string& drive) {
    Result<db::Connection> db = db::open_profile_db(drive);
    EXPECT_TRUE(db.has_value()) << db.error();
    return std::move(*db);
  }

  // Writes the scans row of `scan_id` and its files, as given.
  static void store(const std::string& drive, const std::string& scan_id, db::ScanRow row,
                    const std::vector<db::ScanFileRow>& files = {}) {
    db::Connection db = open_drive(drive);
    row.drive_name = drive;
    if (row.drive_path.empty()) row.drive_path = "/media/" + drive;
    if (!row.scanned_at) row.scanned_at = "2026-01-01 00:00:00";
    exec(db, "BEGIN");
    ASSERT_OK(db::insert_scan_row(db, scan_id, row));
    {
      Result<db::MediaFileInsert> insert = db::MediaFileInsert::prepare(db, scan_id);
      ASSERT_OK(insert);
      for (const db::ScanFileRow& file : files) ASSERT_OK(insert->insert(file));
    }
    exec(db, "COMMIT");
  }

  // A scan whose files have these names (as "other" files).
  static void store_names(const std::string& drive, const std::string& scan_id, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back("/media/" + drive + "/" + name);
    std::vector<db::ScanFileRow> files;
    for (std::size_t at = 0; at < names.size(); ++at) {
      files.push_back({.filename = names[at], .path = paths[at], .extension = "", .media_type = "other"});
    }
    store(drive, scan_id, {}, files);
  }

  // The columns of media_files, in order.
  static std::vector<std::string> media_columns() {
    return {"id",         "scan_id", "filename", "path",  "extension",  "size_bytes",
            "media_type", "artist",  "title",    "brand", "is_corrupt", "content_tag"};
  }

  // On this connection only, media_files becomes a view of the table in
  // which reading `column` fails ("integer overflow") on every row but the
  // first one stored: statements still prepare, and fail while stepping.
  static void fail_reading(db::Connection& db, const std::string& column) {
    shadow_media_files(db, column,
                       "CASE WHEN rowid = (SELECT MIN(rowid) FROM main.media_files) THEN " + column +
                           " ELSE abs(-9223372036854775807 - 1) END");
  }

  // On this connection only, media_files becomes a view that has no
  // `column`: statements naming it do not prepare.
  static void drop_column(db::Connection& db, const std::string& column) { shadow_media_files(db, column, ""); }

  // On this connection only, reading `column` gives `expression`.
  static void replace_column(db::Connection& db, const std::string& column, const std::string& expression) {
    shadow_media_files(db, column, expression);
  }

 private:
  static void shadow_media_files(db::Connection& db, const std::string& column, const std::string& expression) {
    std::string select;
    for (const std::string& name : media_columns()) {
      const std::string item = name != column ? name : expression.empty() ? "" : expression + " AS " + name;
      if (item.empty()) continue;
      select += (select.empty() ? "" : ", ") + item;
    }
    exec(db, "CREATE TEMP VIEW media_files AS SELECT " + select + " FROM main.media_files");
  }
};

}  // namespace velmaris::gigs
