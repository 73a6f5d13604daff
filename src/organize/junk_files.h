#pragma once

// The system junk files the organisation tools recognise by name: what
// flattening deletes on its way and what never makes a cleanup-wizard folder
// look like it holds something.

#include <string_view>

namespace velmaris::organize {

// A junk file: a name of 2 bytes or more beginning with "._", or one that
// lower-cases to "thumbs.db", ".ds_store" or "desktop.ini".
bool is_junk_file_name(std::string_view name);

}  // namespace velmaris::organize
