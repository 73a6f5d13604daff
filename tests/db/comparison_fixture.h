#pragma once

// Scans made of a few named files, for the comparison tests.

#include <cstdint>
#include <string>
#include <vector>

#include "db/profile_test_fixture.h"

namespace velmaris::db {

// One stored file; its name and extension come from the path.
struct TestFile {
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string media_type = "audio";
};

class ComparisonTest : public ProfileTest {
 protected:
  // Stores a scan of `drive_name` made at `drive_path`, its files in this
  // order; `counts` gives the scans row's figures (drive name and path are
  // set here).
  static void store(const std::string& drive_name, const std::string& scan_id, const std::string& drive_path,
                    const std::vector<TestFile>& files, ScanRow counts = {}) {
    Result<Connection> db = open_profile_db(drive_name);
    ASSERT_OK(db);
    Result<ScanWriter> writer = ScanWriter::begin(*db, scan_id);
    ASSERT_OK(writer);
    for (const TestFile& file : files) {
      const std::string filename = file.path.substr(file.path.rfind('/') + 1);
      const std::size_t dot = filename.rfind('.');
      const std::string extension = dot == std::string::npos ? "" : filename.substr(dot + 1);
      ScanFileRow row;
      row.filename = filename;
      row.path = file.path;
      row.extension = extension;
      row.size_bytes = file.size_bytes;
      row.media_type = file.media_type;
      ASSERT_OK(writer->add_file(row));
    }
    counts.drive_name = drive_name;
    counts.drive_path = drive_path;
    ASSERT_OK(writer->commit(counts));
  }

  // Files named `prefix`0 .. `prefix`{count - 1} with `extension`, under
  // `folder`.
  static std::vector<TestFile> numbered(const std::string& folder, const std::string& prefix, int count,
                                        const std::string& extension = "mp3") {
    std::vector<TestFile> files;
    for (int i = 0; i < count; ++i) files.push_back({folder + "/" + prefix + std::to_string(i) + "." + extension});
    return files;
  }

  static std::vector<TestFile> joined(std::vector<TestFile> a, const std::vector<TestFile>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

}  // namespace velmaris::db
