#pragma once
// The named groups of command ids from which the customize dialog offers commands (the main frame
// holds one of these). A group without ids is empty. Indices stay stable: removing a group in the
// middle leaves an empty slot; empty groups at the end are trimmed away.
#include <optional>
#include <string>
#include <vector>

class ZVButtonGroups {
public:
    struct Group {
        std::string name;
        std::vector<unsigned> ids;
    };

    // Returns the new group's index.
    int AddButtonGroup(const std::string& name, std::vector<unsigned> ids);
    int CreateButtonGroup() { return AddButtonGroup({}, {}); }
    // -1 for an index that does not exist; a null name keeps the name. The ids are taken over.
    int UpdateButtonGroup(int index, const char* name, std::vector<unsigned> ids);
    // The group's ids handed back, or nothing for an index that does not exist.
    std::optional<std::vector<unsigned>> RemoveButtonGroup(int index);

    const std::vector<Group>& Groups() const { return groups_; }

private:
    std::vector<Group> groups_;
};
