#pragma once
// A text file written line by line from finished text or from a language text with typed values;
// optionally deleted when closed (temporary outputs).
#include "base/ZVResult.h"
#include "services/ZVTextArg.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

class ZVStdioFile {
public:
    ZVStdioFile() = default;
    ~ZVStdioFile();  // closes
    ZVStdioFile(const ZVStdioFile&) = delete;
    ZVStdioFile& operator=(const ZVStdioFile&) = delete;

    // Creates or truncates the file for writing.
    [[nodiscard]] ZVStatus Open(const std::string& path);
    // Writes the text as it is (no line end is added); false when the write failed.
    bool WriteString(std::string_view text);
    // The language text with its values put in.
    bool WriteString(unsigned textId, std::initializer_list<ZVTextArg> values);
    // Closes; deletes the file when asked to.
    void Close();
    void SetDeleteOnClose(bool on) { deleteOnClose_ = on; }
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    bool deleteOnClose_ = false;
};
