#pragma once
// A file pattern in the last-used folder of a name ("DesignFiles" -> ".../ZVD/*.zvd"), for a file
// prompt. When a chosen path is assigned, its folder becomes the name's last-used folder as the
// scope ends (memory only, for this run).
#include <string>

class ZVDefaultFilename {
public:
    // `fullPath` may be empty; its base name (else "*") and `extension` make the pattern.
    ZVDefaultFilename(const std::string& name, const std::string& extension, const std::string& fullPath);
    ~ZVDefaultFilename();
    ZVDefaultFilename(const ZVDefaultFilename&) = delete;
    ZVDefaultFilename& operator=(const ZVDefaultFilename&) = delete;

    ZVDefaultFilename& operator=(const std::string& chosenPath);
    const std::string& Path() const { return path_; }
    bool Chosen() const { return chosen_; }
    bool IsEmpty() const { return path_.empty(); }

private:
    std::string name_;
    std::string path_;
    bool chosen_ = false;
};
