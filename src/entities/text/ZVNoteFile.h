#pragma once
// The file a file note shows: where its path leads and what the note shows of the file. The file
// is read as data from outside: only a regular file (a link to one is followed) of at most 1 MB is
// read, and the open never waits on a FIFO or a device. Its text is UTF-8 when it is well formed,
// else Latin-1; control characters other than tab show as U+FFFD, so binary content shows as text
// and never ends the note's text early.
#include "base/ZVResult.h"

#include <cstdint>
#include <string>

namespace ZVNoteFile {

inline constexpr std::uint64_t kMaxBytes = 1u << 20;

// A relative path against the folder of `designFile`, made canonical (links resolved as far as
// the path exists, "." and ".." gone); an absolute path made canonical alone. A relative path with
// no design file path stays as it is.
std::string Resolve(const std::string& path, const std::string& designFile);

// What the note shows of its file's bytes: each line without its trailing white space, the lines
// joined with "\r\n", the white space at the end of the whole (blank last lines) removed.
std::string ShownText(const std::string& bytes);

// The shown text of the file at `resolvedPath`; for a missing, unreadable, oversized or not
// regular file an error with the reason alone ("it is a folder"), for the caller to name the path.
ZVResult<std::string> Read(const std::string& resolvedPath);

}  // namespace ZVNoteFile
