#pragma once
// Opening a file that is meant to hold data (a design file, a `.dim` file, a settings file, a
// macro) for reading. Anything else found under the name, a FIFO, a device such as /dev/zero, a
// socket, a folder, is refused before a single byte is read, and the open itself never waits for
// a writer to appear, so such a name can neither block the program nor feed it without end.
#include "base/ZVResult.h"

#include <cstdint>
#include <limits>
#include <string>

class ZVRegularFile {
public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    // A read-only descriptor (close-on-exec, blocking reads) that the caller closes. The error
    // names the path and the reason: missing, unreadable, not a regular file, or larger than
    // `maxBytes`.
    [[nodiscard]] static ZVResult<int> OpenForReading(const std::string& path, std::uint64_t maxBytes = kNoLimit);
    // The whole file, on the same terms.
    [[nodiscard]] static ZVResult<std::string> ReadAll(const std::string& path, std::uint64_t maxBytes);
    // Whether something that is not a regular file (a link is followed) stands at `path`.
    static bool IsSomethingElse(const std::string& path);
};
