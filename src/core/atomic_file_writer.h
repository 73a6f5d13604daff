#pragma once

// A file written piece by piece and put in place whole: the bytes go to a new
// temporary file beside the target (create_temporary_beside: locked and held
// in this process's record until it is renamed or removed, so no sweep takes
// it for a leftover), which is fsynced and then renamed over the target. A
// reader, or the target after a crash, sees either the old file or the
// complete new one, never a part.
//
//   Result<AtomicFileWriter> out = AtomicFileWriter::create(file_system, target);
//   for (...) if (auto written = out->append(chunk); !written) return ...;
//   if (auto done = out->commit(); !done) return ...;
//
// A writer dropped before commit (or whose append or commit failed) removes
// its temporary file; the target keeps its old bytes. A process killed
// meanwhile leaves it behind: the first writer of a run that writes into
// that folder removes such leftovers (fs::sweep_once_per_process; never a
// temporary file or folder that another writer still holds). Errors are the
// OS text alone ("No space left on device (os error 28)"); callers add their
// prefix. One writer is not thread-safe; any number may run at once.

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/fs/temporary_files.h"
#include "core/result.h"

namespace velmaris {

class AtomicFileWriter {
 public:
  // Checks the target and creates the temporary file. Never creates folders:
  // a missing folder fails with the OS text ("No such file or directory (os
  // error 2)"). Something other than a regular file at `target` (a folder,
  // symlink, FIFO, device or socket) is never replaced: "Not a regular file:
  // {target}". A replaced file's permissions are kept; a new file gets 0666
  // less the umask.
  // REQUIRES: `file_system` outlives the writer.
  [[nodiscard]] static Result<AtomicFileWriter> create(fs::FileSystem& file_system,
                                                       const std::filesystem::path& target);

  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter();

  // Writes all of `bytes` to the temporary file. After a failure the writer
  // is finished: its temporary file is gone and later calls fail.
  [[nodiscard]] Status append(std::string_view bytes);

  // Gives the temporary file exactly `mode` (the umask narrowed the one it
  // was created with). Fails with the OS text.
  [[nodiscard]] Status set_permissions(mode_t mode);

  // fsyncs the temporary file, renames it over the target and fsyncs the
  // folder. If only the folder's fsync fails, the target already holds the
  // new bytes and the error is still returned (durability is not known).
  [[nodiscard]] Status commit();

 private:
  AtomicFileWriter(fs::FileSystem& file_system, std::filesystem::path target, fs::TemporaryFile temporary)
      : file_system_(&file_system), target_(std::move(target)), temporary_(std::move(temporary)) {}

  void abandon();

  fs::FileSystem* file_system_;
  std::filesystem::path target_;
  std::optional<fs::TemporaryFile> temporary_;  // empty once committed or abandoned
};

}  // namespace velmaris
