#pragma once
// The group commands: add a selection to a named group as a new sub-group (41874 makes the group
// when the name is new and asks before adding to an existing one; 41875 only adds to an existing
// group), rename a group (41877), take entities out of their groups (41878), delete a group by
// name (41879) and show the group list (41880). Names are found without regard to case, must not
// be empty and are at most kMaxName characters; a refused name shows a message and the same
// prompt waits again. Every completed change is one undo step (a new group and its first
// assignment are two). Names and selections are not recorded, so a replay does not rebuild them.
#include <cstddef>
#include <functional>

class ZVDBController;
class ZVPartDoc;

class ZVGroupCommands {
public:
    static constexpr unsigned kAdd = 41874, kAddExisting = 41875, kRename = 41877, kRemove = 41878,
                              kDelete = 41879, kList = 41880;
    static constexpr unsigned kEmptyName = 10302, kNoSuchGroup = 10303, kNoGroupNumber = 10304,
                              kNamePrompt = 10305, kEntitiesPrompt = 10306, kExistsQuestion = 10307,
                              kNameTooLong = 10308, kNoSubGroup = 10309, kOldNamePrompt = 10310,
                              kUnknownName = 10312, kNewNamePrompt = 10313, kRemovePrompt = 10315,
                              kDeletePrompt = 10317, kAddProgress = 10316;
    static constexpr std::size_t kMaxName = 255;

    static void Install();
    static void Uninstall();

    // What 41880 shows: the group list of the part, modal (set by the window layer; none: nothing).
    using ListRunner = std::function<void(ZVPartDoc&)>;
    static void SetListRunner(ListRunner runner);
    static bool HasListRunner();

    static bool OnAddToGroup(ZVDBController& controller, unsigned id);
    static bool OnRenameGroup(ZVDBController& controller);
    static bool OnRemoveFromGroup(ZVDBController& controller);
    static bool OnDeleteGroup(ZVDBController& controller);
    static bool OnGroupList(ZVDBController& controller);
};
