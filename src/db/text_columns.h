#pragma once

// Reading several TEXT columns of a result row into strings in one call.

#include <initializer_list>
#include <string>
#include <utility>

#include "core/result.h"
#include "db/sqlite_statement.h"

namespace velmaris::db {

// Reads each listed column (Statement::text: TEXT of valid UTF-8) into its
// string, in the order listed; the first column that cannot be read ends the
// read with Statement's error text.
[[nodiscard]] inline Status read_text_columns(const Statement& row,
                                              std::initializer_list<std::pair<int, std::string*>> columns) {
  for (const auto& [column, field] : columns) {
    Result<std::string> text = row.text(column);
    if (!text) return Err(std::move(text.error()));
    *field = std::move(*text);
  }
  return Ok();
}

}  // namespace velmaris::db
