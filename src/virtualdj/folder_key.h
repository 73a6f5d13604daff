#pragma once

#include <string>
#include <string_view>

namespace velmaris::virtualdj {

// The folder that a missing file of the database is counted under, from its
// (decoded) path cut at every "/" with the empty pieces dropped:
//   three or more pieces, the first "Volumes": the third (the top folder on
//     the drive: /Volumes/DRIVE/Karaoke/Pop/b.mp3 → "Karaoke"; a file at the
//     drive's root counts under its own name);
//   two or more pieces otherwise: the first (/Users/me/Music/d.mp3 → "Users");
//   one piece: the path's parent, "/" for an absolute path and "" for a
//     relative one (a Windows path with backslashes only → "");
//   no piece (slashes only, or nothing): "(root)".
std::string folder_key(std::string_view path);

}  // namespace velmaris::virtualdj
