/*
 * Keeps groups of command ids in a vector whose positions are the indices callers hold, so a
 * removal clears its slot instead of erasing it.
 */
#include "app/frame/ZVButtonGroups.h"

int ZVButtonGroups::AddButtonGroup(const std::string& name, std::vector<unsigned> ids) {
    groups_.push_back({name, std::move(ids)});
    return int(groups_.size()) - 1;
}

int ZVButtonGroups::UpdateButtonGroup(int index, const char* name, std::vector<unsigned> ids) {
    if (index < 0 || index >= int(groups_.size())) return -1;
    if (name != nullptr) groups_[std::size_t(index)].name = name;
    groups_[std::size_t(index)].ids = std::move(ids);
    return 0;
}

std::optional<std::vector<unsigned>> ZVButtonGroups::RemoveButtonGroup(int index) {
    if (index < 0 || index >= int(groups_.size())) return std::nullopt;
    Group& g = groups_[std::size_t(index)];
    std::vector<unsigned> ids = std::move(g.ids);
    // With three filled groups, removing 1 leaves index 2 valid; removing 2 next pops both slots.
    g = {};
    while (!groups_.empty() && groups_.back().ids.empty()) groups_.pop_back();
    return ids;
}
