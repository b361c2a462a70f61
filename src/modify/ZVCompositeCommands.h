#pragma once
// The composite commands: make a named composite of selected entities (41858), add entities to one
// (41859), rename one (41861) and take members out of their composites (41862). Members keep their
// place in world when they join or leave. Each change is one undo step; the command then starts over.
// The list (41863) shows the composites' names in the composite list dialog and changes nothing.
#include <functional>
#include <vector>

class ZVDBController;
class ZVComposite;
class ZVEntity;
class ZVPartDoc;

class ZVCompositeCommands {
public:
    static constexpr unsigned kCreate = 41858, kAdd = 41859, kRename = 41861, kRemove = 41862, kList = 41863;
    static constexpr unsigned kMembersPrompt = 10330, kCompositePrompt = 10331, kNamePrompt = 10332,
                              kRemovePrompt = 10333, kRenamePickPrompt = 10335, kRenamePrompt = 10336,
                              kModuleDataMessage = 10406;

    static void Install();
    static void Uninstall();

    static bool OnCreateComposite(ZVDBController& controller, unsigned id);
    static bool OnAddToComposite(ZVDBController& controller, unsigned id);
    static bool OnRenameComposite(ZVDBController& controller, unsigned id);
    static bool OnRemoveFromComposite(ZVDBController& controller, unsigned id);
    // The composite list dialog, modal on the part (the window layer sets it); without one the
    // command only runs its frame.
    using ListRunner = std::function<void(ZVPartDoc& doc)>;
    static void SetListRunner(ListRunner runner);
    static bool HasListRunner();
    static bool OnCompositeList(ZVDBController& controller);

    // The changes themselves, each one transaction (0; 29 when nothing could be done).
    static int AddMembers(ZVComposite& composite, const std::vector<ZVEntity*>& entities);
    // Members of a composite among `entities` leave it, in place; the others are passed over. A
    // member carrying module data leaves only when the user says Yes.
    static int RemoveMembers(const std::vector<ZVEntity*>& entities);
};
