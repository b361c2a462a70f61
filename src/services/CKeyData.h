#pragma once
// An open settings section as the key-based settings calls take it: the section's name and whether
// it was opened for writing. Opening costs nothing here, so the form is kept for callers that read
// many values of one section in a row.
#include <string>

class CKeyData {
public:
    explicit CKeyData(std::string section, bool writable = false)
        : section_(std::move(section)), writable_(writable) {}
    const std::string& Section() const { return section_; }
    bool Writable() const { return writable_; }

private:
    std::string section_;
    bool writable_;
};

using CKey = CKeyData;
