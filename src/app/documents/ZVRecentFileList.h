#pragma once
// The recent-file list: the files opened last, newest first, kept in the settings as
// "Recent File List"\"File1" ... "File<n>" (another section for another list, such as the recent
// part templates). Start-up reads it; the File menu lists it.
#include <string>
#include <utility>
#include <vector>

class ZVRecentFileList {
public:
    static constexpr std::size_t kStandardSize = 8;
    static constexpr const char* kSection = "Recent File List";

    explicit ZVRecentFileList(std::size_t size = kStandardSize, std::string section = kSection)
        : size_(size), section_(std::move(section)) {}

    // Reads the stored entries in order; empty ones are skipped, and so is a repeated path.
    void ReadList();
    // Stores the entries (the unused names are removed).
    void WriteList() const;
    // Puts the path first; an entry of the same path moves there, the oldest falls off a full list.
    void Add(const std::string& path);
    // Removes the entry at `index` (nothing for an index past the end).
    void Remove(std::size_t index);
    const std::vector<std::string>& Entries() const { return entries_; }
    std::size_t Size() const { return size_; }

private:
    std::size_t size_;
    std::string section_;
    std::vector<std::string> entries_;
};
