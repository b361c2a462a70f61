#pragma once
// A text file written whole, line by line, from finished text or from a language text with typed
// values: exports, `.dim` files, macro recordings. It is written under a temporary name and takes
// the target's name only at a Close that found every write, the flush and the close itself
// sound (ZVReplacingFile); a failed or abandoned file leaves the target as it was.
#include "base/ZVResult.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVTextArg.h"

#include <initializer_list>
#include <string>
#include <string_view>

class ZVStdioFile {
public:
    ZVStdioFile() = default;
    // Closes as Close does; a failure then leaves the target as it was, unreported. Call Close to
    // learn of it, or Discard to drop the file.
    ~ZVStdioFile();
    ZVStdioFile(const ZVStdioFile&) = delete;
    ZVStdioFile& operator=(const ZVStdioFile&) = delete;

    // Starts writing the file; a file already at `path` stays until Close puts the new one in
    // its place.
    [[nodiscard]] ZVStatus Open(const std::string& path);
    // Writes the text as it is (no line end is added); false when this or an earlier write failed.
    bool WriteString(std::string_view text);
    // The language text with its values put in.
    bool WriteString(unsigned textId, std::initializer_list<ZVTextArg> values);
    // Finishes the file and puts it in place. The error names the file and the reason when any
    // write, the flush or the close failed; the target is then as it was before Open.
    [[nodiscard]] ZVStatus Close();
    // Drops what was written; the target stays as it was.
    void Discard();
    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& Path() const { return file_.Path(); }

private:
    ZVReplacingFile file_;
};
