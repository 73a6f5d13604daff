#pragma once

// Reading the file rows of one scan where a row that cannot be mapped is
// passed over but a failing database is not.

#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris::dedup {

// Runs `sql` with `scan_id` bound to ?1 and maps every row with `read`, in
// the order the database returns them; a row that `read` refuses is skipped.
// Fails with "Query error: {}" (the statement cannot be prepared or bound)
// or "{step_error}: {}" (a step fails: no list rather than a shortened one).
template <class T>
[[nodiscard]] Result<std::vector<T>> read_scan_rows(db::Connection& database, std::string_view sql,
                                                    std::string_view scan_id, Result<T> (*read)(const db::Statement&),
                                                    std::string_view step_error = "Row error") {
  Result<db::Statement> query = database.prepare(sql);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  std::vector<T> rows;
  while (true) {
    Result<bool> row = query->step();
    if (!row) return Err("{}: {}", step_error, row.error());
    if (!*row) return rows;
    Result<T> mapped = read(*query);
    if (mapped) rows.push_back(std::move(*mapped));
  }
}

}  // namespace velmaris::dedup
