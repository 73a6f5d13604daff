/*
 * Maps each drive to its database file by file name, opens each file at most once at a time, and
 * closes it after its last drive is done.
 */
#include "db/profile_readers.h"

#include <utility>

#include "db/profile_db.h"

namespace velmaris::db {

ProfileReaders::ProfileReaders(std::vector<std::string> drive_names) {
  std::vector<std::string> files;
  for (std::size_t drive = 0; drive < drive_names.size(); ++drive) {
    const std::string file = database_file_name(drive_names[drive]);
    std::size_t index = 0;
    while (index < files.size() && files[index] != file) ++index;
    if (index == files.size()) {
      files.push_back(file);
      last_user_.push_back(drive);
    }
    file_of_.push_back(index);
    last_user_[index] = drive;
  }
  readers_.resize(files.size());
  names_ = std::move(drive_names);
}

ProfileReaders::ProfileReaders(ProfileReaders&&) noexcept = default;
ProfileReaders& ProfileReaders::operator=(ProfileReaders&&) noexcept = default;
ProfileReaders::~ProfileReaders() = default;

Result<Connection*> ProfileReaders::open(std::size_t drive) {
  std::unique_ptr<Reader>& reader = readers_[file_of_[drive]];
  if (reader == nullptr) {
    Result<Connection> db = open_profile_db(names_[drive]);
    if (!db) return Err(std::move(db.error()));
    // Heap-allocated, so the Connection* handed out stays valid while readers_ or this object
    // moves.
    auto opened = std::make_unique<Reader>(Reader{std::move(*db), std::nullopt});
    Result<Transaction> snapshot = Transaction::begin(opened->connection);
    // The opened connection is dropped and reader stays null, so a later open of this file retries
    // from the start.
    if (!snapshot) return Err("Query error: {}", snapshot.error());
    opened->snapshot.emplace(std::move(*snapshot));
    reader = std::move(opened);
  }
  return &reader->connection;
}

void ProfileReaders::done(std::size_t drive) {
  const std::size_t file = file_of_[drive];
  // Reader's members are destroyed in reverse order, so the read transaction ends before the
  // connection closes.
  if (last_user_[file] == drive) readers_[file].reset();
}

}  // namespace velmaris::db
