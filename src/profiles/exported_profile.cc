/*
 * Writes the ExportedProfile's opening members from the kHeaderMembers table, so key order and
 * each member's type come from one place. It closes the files array and object afterwards.
 */
#include "profiles/exported_profile.h"

namespace velmaris::profiles {

void begin_exported_profile(json::Writer& writer, const ExportedProfileHeader& header) {
  writer.begin_object();
  for (const HeaderMember& member : kHeaderMembers) {
    writer.key(member.key);
    if (member.text != nullptr) {
      writer.string_value(header.*member.text);
    } else {
      writer.uint_value(header.*member.count);
    }
  }
  writer.key(kFilesKey);
  writer.begin_array();
}

void end_exported_profile(json::Writer& writer) {
  writer.end_array();
  writer.end_object();
}

}  // namespace velmaris::profiles
