#pragma once

// Read access to the profile databases of several drives, for a command that
// compares their scans. Drives whose names lead to one database file (equal
// names, or names that differ only in characters the file name replaces)
// share one connection and one read transaction: two scans of one drive are
// read through one connection, as of one moment. A second connection to the
// same file would ask for its own read lock while the first holds one; with a
// writer waiting to commit between the two (a scan of that drive), each
// would wait on the other until the busy timeout ended one of them with
// "database is locked".
//
// Not thread-safe; a connection it hands out may be used on another thread
// while this object is not used.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/sqlite_connection.h"
#include "db/sqlite_transaction.h"

namespace velmaris::db {

class ProfileReaders {
 public:
  // Opens nothing yet.
  explicit ProfileReaders(std::vector<std::string> drive_names);

  ProfileReaders(ProfileReaders&&) noexcept;
  ProfileReaders& operator=(ProfileReaders&&) noexcept;
  ~ProfileReaders();

  // The connection of drive `drive` (an index into the names given), inside
  // its read transaction: the one its database already has open, else a new
  // one from open_profile_db. Fails with open_profile_db's texts, or
  // "Query error: {}" when the read transaction cannot begin.
  [[nodiscard]] Result<Connection*> open(std::size_t drive);

  // Ends the read transaction of `drive`'s database and closes its
  // connection, when no drive after `drive` (by index) shares it; else does
  // nothing.
  void done(std::size_t drive);

  // Whether drives `a` and `b` share one database file.
  bool share_database(std::size_t a, std::size_t b) const { return file_of_[a] == file_of_[b]; }

 private:
  struct Reader {
    Connection connection;
    std::optional<Transaction> snapshot;
  };

  std::vector<std::string> names_;
  std::vector<std::size_t> file_of_;              // per drive, the index of its database file
  std::vector<std::size_t> last_user_;            // per file, the last drive that uses it
  std::vector<std::unique_ptr<Reader>> readers_;  // per file, while open
};

}  // namespace velmaris::db
