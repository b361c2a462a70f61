#pragma once
// Opening a file that is meant to hold data for reading: the one check every path named by a file,
// a setting or a module goes through before a byte is read (design files, templates, `.dim` files,
// settings, macros and answers, keyboard maps, language catalogs, the files and pictures that
// embedded objects link to or embed, toolbar pictures, fonts, images, modules). Anything else
// found under the name, a FIFO, a device such as /dev/zero, a socket, a folder, is refused, and the
// open itself never waits for a writer to appear, so such a name can neither block the program nor
// feed it without end. The test is made on what was opened (fstat), not on the name, so a file
// swapped for a FIFO between a look and the open is refused too. Links are followed: a link to a
// regular file is a regular file.
#include "base/ZVResult.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

class ZVRegularFile {
public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    // ---- the reason alone, for callers that name the file in their own words
    // ("cannot read the macro file x: " + reason). Reasons: the system's ("No such file or
    // directory"), "it is a folder", "it is not a regular file", "it is too large (...)".
    // A read-only descriptor (close-on-exec, blocking reads) that the caller closes.
    [[nodiscard]] static ZVResult<int> Open(const std::string& path, std::uint64_t maxBytes = kNoLimit);
    // The whole file, on the same terms.
    [[nodiscard]] static ZVResult<std::string> Read(const std::string& path, std::uint64_t maxBytes);
    // At most the first `bytes` bytes (all of a shorter file), of a file of any size.
    [[nodiscard]] static ZVResult<std::string> ReadHead(const std::string& path, std::size_t bytes);

    // ---- the same, with errors that name the path: "cannot read \"path\": " + reason
    [[nodiscard]] static ZVResult<int> OpenForReading(const std::string& path,
                                                      std::uint64_t maxBytes = kNoLimit);
    [[nodiscard]] static ZVResult<std::string> ReadAll(const std::string& path, std::uint64_t maxBytes);

    // Whether something that is not a regular file (a link is followed) stands at `path`; for
    // names that a library opens itself, where the check can only look before it.
    static bool IsSomethingElse(const std::string& path);
};
