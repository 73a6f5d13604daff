#pragma once

// Our temporary files and folders, and the leftovers of those a killed
// process never finished.
//
// Every temporary file written beside its target (a copy on its way into
// place, a store or report being rewritten) is created by
// create_temporary_beside, and every temporary folder (a folder on its way to
// another device) by create_temporary_folder_beside; both are locked
// (FileSystem::try_lock, a folder through a descriptor of its own) and held
// in this process's record of its live temporaries (live_temporaries.h), and
// their writer keeps them open, and so locked, and held until they have been
// renamed into place or removed. A process that ends in the middle leaves
// them behind, unlocked. Such a leftover is what remove_temporary_leftovers
// removes, and only while it holds the leftover's lock itself and no writer
// of this process holds it in the record: a temporary file or folder that a
// running command (or another instance of the application) is still writing
// is never taken for one, also where the file system's locks do not tell
// two opens by one process apart (NFS, CIFS).
//
// A leftover is a regular file or a folder whose name has exactly the form of
// temporary_sibling (is_temporary_name): ".", a name, ".velmaris-tmp-" and 16
// lower-case hexadecimal digits. Nothing else is ever removed: not a link,
// FIFO or device of that name, not a name that only resembles it. On a file
// system without locks nothing is removed at all.

#include <sys/types.h>

#include <cstddef>

#include "core/fs/file_system.h"
#include "core/fs/live_temporaries.h"

namespace velmaris::fs {

// A writer drops its temporary only once the name is gone or placed:
// destroying the object (or releasing `hold` and closing the descriptor)
// before that leaves a leftover for the next sweep to take.
struct TemporaryFile {
  path name;  // the file's path: temporary_sibling of the target
  File file;  // open for writing; holds the lock while open
  LiveTemporaryHold hold;  // keeps this process's sweeps off it
};

struct TemporaryFolder {
  path name;  // the folder's path: temporary_sibling of the target
  File lock;  // the folder, open read-only; holds the lock while open
  LiveTemporaryHold hold;  // keeps this process's sweeps off it
};

// Creates a new, empty file at temporary_sibling(`target`) (O_WRONLY |
// O_CREAT | O_EXCL | O_NOFOLLOW, `mode` before the umask), locks it and
// holds it in this process's record. A file that a sweep took between its
// creation and its maker's lock or hold is given up to that sweep for
// another name. On a file system without locks the file is handed out
// unlocked (held in the record all the same). Fails with the OS error of
// the create, or of the checks after the lock (the file is removed again
// then); never replaces anything.
FsResult<TemporaryFile> create_temporary_beside(FileSystem& file_system, const path& target, mode_t mode);

// The same for a folder: creates a new, empty folder at
// temporary_sibling(`target`) (mkdir with `mode` before the umask), opens it
// (O_DIRECTORY | O_NOFOLLOW), locks it and holds it. Fails with the OS error
// of the mkdir, the open or the checks after the lock (the folder is removed
// again then); never replaces anything.
FsResult<TemporaryFolder> create_temporary_folder_beside(FileSystem& file_system, const path& target, mode_t mode);

// Removes the leftovers directly in `folder` (not below it) and returns how
// many it removed. Each candidate is examined without following links, opened
// without blocking (O_NOFOLLOW), checked to be the file or folder that was
// examined, and removed only once its lock was taken and it was held for the
// sweep in this process's record (refused while a writer of this process
// holds it, whatever the lock answered); both are kept until its name is
// gone.
//
// A leftover folder goes with everything in it, and nothing outside it:
// each entry is reached through the open folder that holds it (open_at,
// remove_at), so a folder renamed or swapped for a link by another process
// during the sweep leads nowhere else; a link inside is removed as a link,
// never followed; an entry on another device than the leftover folder, or a
// folder that is the root of a mount (is_mount_root: a bind mount of the
// same device too), is never entered or removed, and neither are the
// folders holding it then. A leftover folder that is itself the root of a
// mount, or where the file system or kernel cannot do the above (no
// descriptor-relative calls, no mount roots told), is left as it is.
//
// Best effort and silent: a folder that cannot be listed, and an entry that
// cannot be opened, locked or removed, are passed over (a leftover counts as
// removed only when its name is gone).
std::size_t remove_temporary_leftovers(FileSystem& file_system, const path& folder);

// Opened by a command that copies or moves files into folders, for its whole
// run, on the thread that runs it. While one is open, the copies and moves of
// core/fs on that thread (rename_without_replacing, and so move_file and the
// placing of every copy; copy_file_replacing) first remove the leftovers from
// each folder they put something into, the first time they meet that folder.
// An inner sweep joins the outermost one. Without one nothing is swept.
class LeftoverSweep {
 public:
  LeftoverSweep();
  ~LeftoverSweep();
  LeftoverSweep(const LeftoverSweep&) = delete;
  LeftoverSweep& operator=(const LeftoverSweep&) = delete;
};

// Removes the leftovers in `folder` when a LeftoverSweep is open on this
// thread and has not met `folder` yet (folders compared as lexically normal
// paths); does nothing otherwise. Called by the primitives named above
// before they put anything into `folder`.
void sweep_before_writing_into(FileSystem& file_system, const path& folder);

// Removes the leftovers in `folder` the first time this process calls it for
// that folder (folders compared as lexically normal paths), from any thread;
// later calls do nothing. For the writers of single files (AtomicFileWriter),
// which run outside any LeftoverSweep and on many threads at once: each
// folder they write into is cleaned once per run. Thread-safe; a caller that
// finds the folder already met does not wait for the sweep to end (the locks
// and this process's record of its live temporaries keep its own temporary
// file safe from it).
void sweep_once_per_process(FileSystem& file_system, const path& folder);

}  // namespace velmaris::fs
