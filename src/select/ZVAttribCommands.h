#pragma once
// The commands of the part's database controller that work on existing entities of any kind:
// change the attributes of a selection (43574), edit or move one picked entity through its own
// edit or drag (43557, 43558), and burst a selection into plain geometry (43799). Install makes
// every database controller answer them.
#include "core/ZVCoord.h"

#include <vector>

class ZVDBController;
class ZVEntity;
class ZVMainFrameCore;

class ZVAttribCommands {
public:
    static constexpr unsigned kChangeAttributes = 43574;
    static constexpr unsigned kEditEntity = 43557;
    static constexpr unsigned kMoveEntity = 43558;
    static constexpr unsigned kBurst = 43799;

    // Prompts and messages (catalog texts).
    static constexpr unsigned kSelectToChange = 10457;
    static constexpr unsigned kPickToEdit = 10458;
    static constexpr unsigned kPickToMove = 10679;
    static constexpr unsigned kSelectToBurst = 11088;
    static constexpr unsigned kNoEntity = 10432;
    static constexpr unsigned kBurstQuestion = 10406;

    // Also registers the interpreter's SETATTR (ZVChangeAttrib::Install).
    static void Install();
    static void Uninstall();

    // Change attributes: nothing while the database is locked; the dialog, then the selection
    // (back up shows the dialog again); the change is one undo step and records DEFATTR and
    // SETATTR while the recorder is on.
    static bool ChangeAttributes(ZVDBController& controller, unsigned id);
    // Edit (43557) or move (43558): asks for entities one after the other until backed out of.
    static bool EditOrMove(ZVDBController& controller, unsigned id);
    // Burst: asks for selections one after the other; each is one undo step.
    static bool Burst(ZVDBController& controller, unsigned id);

    // Where the last pick meets the plane of the entity's net matrix: the pick's window position
    // and depth and a point one unit deeper, both taken to world through the picked view; the
    // main frame's cursor position when that line runs parallel to the plane (or there is no view).
    static ZVCoord PickPointOnPlane(const ZVEntity& entity, const ZVMainFrameCore& frame);

    // The entity types the burst command takes, in the order of its mask.
    static const std::vector<int>& BurstTypes();
};
