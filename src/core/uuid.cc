#include "core/uuid.h"

#include <uuid/uuid.h>

namespace velmaris {

std::string new_uuid_v4() {
  uuid_t bytes;
  uuid_generate_random(bytes);
  char text[37];  // 36 characters and the terminating NUL
  uuid_unparse_lower(bytes, text);
  return std::string(text, 36);
}

}  // namespace velmaris
