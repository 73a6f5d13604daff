/*
 * Tests reading and atomically writing the JSON store files. Most calls go through a
 * FaultInjectingFileSystem, which counts each filesystem step and can fail the nth call of one.
 * The write must create its folders, keep the file's permissions, refuse paths that are not
 * regular files, and, under any single fault, leave only the old or the new bytes and no temporary
 * file. lock_store must give one mutex per path however it is spelled and must serialise
 * read-modify-write across threads.
 */
#include "core/store_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/temporary_name.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;
using testing::read_test_file;
using testing::TempFolder;
using testing::write_test_file;

// Each test gets a fresh temporary folder. The store sits two folders down inside it, so the first
// write must create data/tags.
class StoreFileTest : public ::testing::Test {
 protected:
  std::filesystem::path store() const { return temp_ / "data" / "tags" / "file_tags.json"; }

  // Lists leftover files beside the store whose names fs::is_temporary_name recognises. An absent
  // folder counts as having none.
  std::vector<std::string> temporaries() const {
    std::vector<std::string> found;
    if (!std::filesystem::exists(store().parent_path())) return found;
    for (const auto& entry : std::filesystem::directory_iterator(store().parent_path())) {
      if (fs::is_temporary_name(entry.path().filename())) found.push_back(entry.path().string());
    }
    return found;
  }

  TempFolder temp_;
  // Fails nothing unless told to; tests read its per-step call counts.
  FaultInjectingFileSystem file_system_;
};

TEST_F(StoreFileTest, ReadsNothingForAMissingStoreAndTheExactBytesOtherwise) {
  // A missing store is a success holding an empty optional, not an error. A present store comes
  // back byte for byte, UTF-8 and trailing NUL included.
  auto missing = read_store_file(file_system_, store());
  ASSERT_OK(missing);
  EXPECT_FALSE(missing->has_value());

  const std::string bytes = std::string("{\n  \"a\": \"\xC3\xA9\"\n}") + std::string(1, '\0');
  write_test_file(store(), bytes);
  // This overload takes no file system, and it must read the same bytes.
  auto present = read_store_file(store());
  ASSERT_OK(present);
  EXPECT_EQ(present->value(), bytes);

  std::filesystem::remove(store());
  std::filesystem::create_directory(store());
  EXPECT_ERR(read_store_file(file_system_, store()), "Is a directory (os error 21)");

  // A FIFO at the path is refused at once instead of blocking the reader.
  std::filesystem::remove(store());
  ASSERT_EQ(::mkfifo(store().c_str(), 0600), 0);
  EXPECT_ERR(read_store_file(file_system_, store()), "Invalid argument (os error 22)");
}

TEST_F(StoreFileTest, WritesCreatingItsFoldersAndRewritesWhole) {
  // The first write creates data/tags. The second replaces the whole file, so nothing of the
  // longer old contents remains.
  ASSERT_OK(write_store_file_atomic(file_system_, store(), "[\n  1,\n  2\n]"));
  EXPECT_EQ(read_test_file(store()), "[\n  1,\n  2\n]");
  ASSERT_OK(write_store_file_atomic(store(), "[]"));
  EXPECT_EQ(read_test_file(store()), "[]");
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(StoreFileTest, ReplacingNeedsTheFolderToExistAndNeverCreatesIt) {
  // Unlike write_store_file_atomic, this makes no kCreateFolders call. A missing folder therefore
  // fails with ENOENT and is left absent.
  EXPECT_ERR(replace_file_atomic(file_system_, store(), "{}"), "No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(store().parent_path()));
  EXPECT_EQ(file_system_.count(FsOp::kCreateFolders), 0);

  std::filesystem::create_directories(store().parent_path());
  ASSERT_OK(replace_file_atomic(file_system_, store(), "{}"));
  EXPECT_EQ(read_test_file(store()), "{}");
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(StoreFileTest, RewritingKeepsTheStoresPermissions) {
  write_test_file(store(), "old");
  // The rewrite must carry over the 0600 mode set here on the old file.
  ASSERT_EQ(::chmod(store().c_str(), 0600), 0);
  ASSERT_OK(write_store_file_atomic(file_system_, store(), "new"));
  struct stat info;
  ASSERT_EQ(::stat(store().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(StoreFileTest, NeverReplacesSomethingThatIsNotARegularFile) {
  std::filesystem::create_directories(store().parent_path());
  write_test_file(temp_ / "elsewhere.json", "linked");
  // Each case builds one kind of non-regular entry at the store path. It then checks that the
  // write is refused with the path in the message, that the entry survives, and that no temporary
  // is left.
  const struct {
    const char* kind;
    void (*make)(const std::filesystem::path& at, const std::filesystem::path& temp);
    bool (*still_there)(const std::filesystem::path& at);
  } cases[] = {
      {"FIFO", [](const auto& at, const auto&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       [](const auto& at) { return std::filesystem::is_fifo(at); }},
      {"folder", [](const auto& at, const auto&) { std::filesystem::create_directory(at); },
       [](const auto& at) { return std::filesystem::is_directory(at); }},
      {"symlink",
       [](const auto& at, const auto& temp) {
         // The link points at a real regular file, so following it would overwrite elsewhere.json;
         // the final check shows it was not touched.
         std::filesystem::create_symlink(temp / "elsewhere.json", at);
       },
       [](const auto& at) { return std::filesystem::is_symlink(at); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    c.make(store(), temp_.path());
    EXPECT_ERR(write_store_file_atomic(file_system_, store(), "{}"),
               "Not a regular file: " + store().string());
    EXPECT_TRUE(c.still_there(store()));
    EXPECT_TRUE(temporaries().empty());
    // Clears the path so the next kind can be built there.
    std::filesystem::remove(store());
  }
  EXPECT_EQ(read_test_file(temp_ / "elsewhere.json"), "linked");
}

// Fails each call of each step of the write in turn. Before the rename the
// store must hold exactly its old bytes; after it, exactly the new ones; never
// anything else, and no temporary file may be left behind.
TEST_F(StoreFileTest, AFailureAtAnyStepLeavesExactlyTheOldOrTheNewBytes) {
  const std::string old_bytes = "{\n  \"version\": \"old\"\n}";
  const std::string new_bytes = "{\n  \"version\": \"new\",\n  \"more\": [1, 2, 3]\n}";
  // At most 8 bytes per write call means the new bytes take several writes, so failures partway
  // through the data are tried too.
  constexpr std::size_t kWriteSize = 8;  // short writes: several write calls

  // A clean run counts the calls of each step.
  write_test_file(store(), old_bytes);
  // A clean run with the same write size counts the calls each step makes. The loops below then
  // fail each of those calls in turn.
  FaultInjectingFileSystem counting;
  counting.set_max_write_size(kWriteSize);
  ASSERT_OK(write_store_file_atomic(counting, store(), new_bytes));
  // More than three write calls confirms that the short writes took effect.
  ASSERT_GT(counting.count(FsOp::kWrite), 3);

  // These are all the steps of the write. Only a kSyncFolder failure comes after the rename, as
  // the checks below show.
  const FsOp steps[] = {FsOp::kCreateFolders, FsOp::kLstat,  FsOp::kOpen,      FsOp::kWrite,
                        FsOp::kSync,          FsOp::kRename, FsOp::kSyncFolder};
  for (const FsOp step : steps) {
    for (int nth = 1; nth <= counting.count(step); ++nth) {
      for (const int error : {ENOSPC, EIO, EACCES}) {
        SCOPED_TRACE(fmt::format("{} #{} errno {}", fs::fs_op_name(step), nth, error));
        // Each attempt starts from the old bytes on disk and a fresh file system, so counts and
        // faults do not carry over from one attempt to the next.
        write_test_file(store(), old_bytes);
        FaultInjectingFileSystem file_system;
        file_system.set_max_write_size(kWriteSize);
        file_system.fail_nth(step, nth, error);

        auto written = write_store_file_atomic(file_system, store(), new_bytes);
        ASSERT_FALSE(written);
        // The caller gets the OS text for exactly the injected errno.
        EXPECT_EQ(written.error(), os_error_text(error));
        const std::string on_disk = read_test_file(store());
        if (step == FsOp::kSyncFolder) {
          EXPECT_EQ(on_disk, new_bytes);  // renamed, not known to be durable
        } else {
          EXPECT_EQ(on_disk, old_bytes);
        }
        EXPECT_TRUE(temporaries().empty());
      }
    }
  }
}

// A path through a folder x that does not exist still maps to the plain path's mutex, and none of
// these store files exist.
TEST(StoreLockTest, OneMutexPerStoreWhateverTheSpelling) {
  TempFolder temp;
  const auto store = temp / "data" / "gig_history.json";
  std::mutex* plain = lock_store(store).mutex();
  std::mutex* dotted = lock_store(temp / "data" / "." / "x" / ".." / "gig_history.json").mutex();
  std::mutex* other = lock_store(temp / "data" / "schedule.json").mutex();
  EXPECT_EQ(plain, dotted);
  EXPECT_NE(plain, other);
}

// Threads each add to a counter in the store with a read-modify-write under
// the store's lock; no increment may be lost.
TEST(StoreLockTest, SerialisesReadModifyWriteAcrossThreads) {
  TempFolder temp;
  const auto store = temp / "counter.json";
  ASSERT_OK(write_store_file_atomic(store, "0"));
  constexpr int kThreads = 8;
  constexpr int kIncrements = 25;

  std::vector<std::thread> threads;
  std::vector<std::string> failures(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kIncrements; ++i) {
        // The lock is held across the read, the parse and the write. A lost update would leave the
        // final count short.
        auto lock = lock_store(store);
        auto bytes = read_store_file(store);
        // Each thread writes only its own slot in failures, and the main thread checks them after
        // join.
        if (!bytes || !bytes->has_value()) {
          failures[t] = "read failed";
          return;
        }
        const int value = std::stoi(**bytes);
        if (auto written = write_store_file_atomic(store, std::to_string(value + 1)); !written) {
          failures[t] = written.error();
          return;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  // 8 threads × 25 increments gives 200.
  EXPECT_EQ(read_test_file(store), std::to_string(kThreads * kIncrements));
}

}  // namespace
}  // namespace velmaris
