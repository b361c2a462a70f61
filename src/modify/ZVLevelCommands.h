#pragma once
// The level commands: the active level, new levels, a level's name and number, the reference display
// of levels, hiding, locking and unlocking levels, deleting levels or their entities, and moving levels or
// entities to another level. Each asks for levels with the part's level prompt (ZVPartDoc::SelLevels)
// or its own level pick, makes its change through ZVLevelChanges as one undo step, and records the
// change as a LEVELS statement that replays it. While the database is locked they do nothing.
#include "modify/ZVLevelChanges.h"

#include <functional>

class ZVDBController;
class ZVLevel;
class ZVPartDoc;

class ZVLevelCommands {
public:
    static constexpr unsigned kSetActive = 43560, kNewLevels = 43561, kDeleteLevels = 43562,
                              kNameLevel = 43563, kMoveToLevel = 43566, kHideLevels = 43776,
                              kLockLevels = 43778, kRefDisplayOn = 43779, kRefDisplayOff = 43780,
                              kRenumber = 43781, kDeleteEntities = 43764, kMoveLevels = 43784,
                              kSelectableLevels = 43777, kCountEntities = 43782, kLevelAttributes = 43783,
                              kShowLevels = 43775;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kLevelPrompt = 10252, kNamePrompt = 10253, kActivePrompt = 10258;
    static constexpr unsigned kNewPrompt = 10707, kRenumberPrompt = 10861, kNumberPrompt = 10862;
    static constexpr unsigned kRefOnPrompt = 10858, kRefOffPrompt = 10859, kHidePrompt = 10249;
    static constexpr unsigned kShowPrompt = 10250, kShowMenu = 15051;
    static constexpr unsigned kSelectablePrompt = 10251, kCountPrompt = 10857, kCountMenu = 15044;
    static constexpr unsigned kLockPrompt = 10856, kDeleteLevelsPrompt = 10441, kDeleteEntitiesPrompt = 10442;
    static constexpr unsigned kSourcePrompt = 10255, kDestinationPrompt = 10256, kEntitiesPrompt = 10257;
    static constexpr unsigned kMoveMenuPrompt = 10254, kMoveMenu = 15023, kDestinationMenu = 700;
    static constexpr unsigned kNoLevel = 10600, kNoNewLevel = 10786, kLevelGone = 10787;
    static constexpr unsigned kOwnSubLevel = 10709, kNoEntitiesOnLevels = 11061;

    // The entity-count dialog, which the dialog layer registers: the counts of a level, or of the
    // whole part for a null level. Without one the count command shows nothing.
    using CountRunner = std::function<void(ZVPartDoc& doc, const ZVLevel* level)>;
    static void SetCountRunner(CountRunner runner);
    static bool HasCountRunner();
    // The level attribute sheet, which the dialog layer registers: shows the choice and answers
    // whether the user chose OK (the choice then filled in). Without one nothing is changed.
    using AttribRunner = std::function<bool(ZVPartDoc& doc, ZVLevelChanges::AttribChoice& choice)>;
    static void SetAttribRunner(AttribRunner runner);
    static bool HasAttribRunner();

    // Registers the commands with the database controllers, and the replay of LEVELS.
    static void Install();
    static void Uninstall();

    static bool SetActive(ZVDBController& controller, unsigned id);
    static bool NewLevels(ZVDBController& controller, unsigned id);
    static bool NameLevel(ZVDBController& controller, unsigned id);
    static bool Renumber(ZVDBController& controller, unsigned id);
    static bool RefDisplay(ZVDBController& controller, unsigned id);
    static bool HideOrLock(ZVDBController& controller, unsigned id);
    static bool Delete(ZVDBController& controller, unsigned id);
    // Every level can be picked while the prompt asks; afterwards only the chosen ones are
    // selectable among those that were not before.
    static bool SelectableLevels(ZVDBController& controller, unsigned id);
    static bool MoveLevels(ZVDBController& controller, unsigned id);
    static bool MoveToLevel(ZVDBController& controller, unsigned id);
    // Colour, pen, line style and width of levels, set or inherited, through the attribute sheet;
    // on the active level they become the part's active attributes too. Cancel asks for levels again.
    static bool LevelAttributes(ZVDBController& controller, unsigned id);
    // Shows levels; menu button 1 first draws the hidden levels in a highlight colour to pick from,
    // and they go out of sight again whenever the prompt returns.
    static bool ShowLevels(ZVDBController& controller, unsigned id);
    // The entity counts of one level, or of the whole part with menu button 1.
    static bool CountEntities(ZVDBController& controller, unsigned id);
};
