/*
 * Maps a failed store step to the shared user-facing text for that step.
 */
#include "scheduler/gig_store.h"

#include <fmt/format.h>

namespace velmaris::scheduler {

std::string gig_store_error_text(const StoreError& error) {
  switch (error.step) {
    case StoreStep::kRead:
      return fmt::format("Read error: {}", error.text);
    case StoreStep::kParse:
      return fmt::format("Parse error: {}", error.text);
    case StoreStep::kWrite:
      break;
  }
  // kWrite breaks out of the switch to reach this line, and so does any step value outside the
  // three cases.
  return fmt::format("Write error: {}", error.text);
}

}  // namespace velmaris::scheduler
