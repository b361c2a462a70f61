/*
 * Keeps a bounded list of paths in memory, where Add and Remove change it, and touches the
 * numbered settings only in ReadList and WriteList, so a change lasts beyond the run only if
 * WriteList follows.
 */
#include "app/documents/ZVRecentFileList.h"

#include "services/ZVWinApp.h"

#include <algorithm>
#include <filesystem>

namespace {
// Names count from 1: index 0 is File1.
std::string EntryName(std::size_t i) {
    return "File" + std::to_string(i + 1);
}
}  // namespace

void ZVRecentFileList::ReadList() {
    entries_.clear();
    for (std::size_t i = 0; i < size_; ++i) {
        const std::string path = ZVWinApp::GetSetting(section_.c_str(), EntryName(i).c_str(), "");
        if (!path.empty() && std::find(entries_.begin(), entries_.end(), path) == entries_.end())
            entries_.push_back(path);
    }
}

void ZVRecentFileList::WriteList() const {
    for (std::size_t i = 0; i < size_; ++i) {
        const std::string name = EntryName(i);
        if (i < entries_.size())
            (void)ZVWinApp::PutSetting(section_.c_str(), name.c_str(), entries_[i], std::string());
        else
            (void)ZVWinApp::DeleteSetting(section_.c_str(), name.c_str());
    }
}

void ZVRecentFileList::Add(const std::string& typed) {
    if (typed.empty() || size_ == 0) return;
    // The list outlives the folder the program was started in: an entry is the file's whole path.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(typed, ec);
    const std::string path = ec ? typed : absolute.lexically_normal().string();
    // Erasing first keeps a full list from losing an entry: with size 3, adding b to a, b, c gives
    // b, a, c, while adding d gives d, a, b.
    std::erase(entries_, path);
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > size_) entries_.resize(size_);
}

void ZVRecentFileList::Remove(std::size_t index) {
    if (index < entries_.size()) entries_.erase(entries_.begin() + long(index));
}
