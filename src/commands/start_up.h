#pragma once

// What both hosts do once at start-up, before they answer any command.

namespace velmaris::commands {

// Removes from the data folder and its `tags` folder (where the stores are
// written) the temporary files that a store write killed half-way left
// behind (core/fs/temporary_files.h: only our own, only unlocked ones). A
// missing folder is passed over; nothing else is touched.
void remove_stale_store_temporaries();

}  // namespace velmaris::commands
