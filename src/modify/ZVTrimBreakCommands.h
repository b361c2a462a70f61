#pragma once
// The trim and break commands: shorten a curve to one or two boundaries, to its crossing with a
// second curve or to a picked position (trim, 41186-41191), or cut it there into pieces that all stay
// in the part (break, 41202-41207, each its trim twin + 16). A curve picked through a drawing view
// is trimmed in that view only; a break there is refused. Each operation is one undo step; the
// command then asks for the next entity until the user leaves.
#include "core/ZVCoord.h"
#include "core/zv_ptr_set.h"

#include <string>
#include <vector>

class ZVDBController;
class ZVDrawInst;
class ZVEntity;

// One pick of a trim or break: the entity, the drawing view it was picked through (null in the
// model), where on it (segment, parameter) and the point picked.
struct ZVTrimPick {
    zv_ptr<ZVEntity> entity;
    ZVDrawInst* inst = nullptr;
    int segment = 1;
    double t = 0;
    ZVCoord at;
};

class ZVTrimBreakCommands {
public:
    static constexpr unsigned kTrimEntity = 41186, kTrimBoth = 41187, kTrimDouble = 41188,
                              kTrimMultiple = 41189, kTrimPosition = 41190, kTrimDivide = 41191;
    static constexpr unsigned kBreakOffset = 16;
    // Messages (catalog ids).
    static constexpr unsigned kNoCrossing = 655, kClosedTrim = 10235, kClosedBreak = 10236,
                              kBreakInView = 10275, kQuickTrimPrompt = 10277, kGroupNamePrompt = 10234,
                              kPickAppend = 10072;

    static void Install();
    static void Uninstall();

    // Entity, both, double and divide.
    static bool OnTrimBreak(ZVDBController& controller, unsigned id);
    static bool OnTrimBreakMultiple(ZVDBController& controller, unsigned id);
    static bool OnTrimBreakPosition(ZVDBController& controller, unsigned id);

    // "Break"\"GroupOption" 2: the group name for the run's pieces (0, or the event that ended the
    // prompt); 0 at once otherwise.
    static int PromptBreakGroupName(std::string& name);
    // One trim or break of `variant` (0 entity, 1 both, 2 double, 3 multiple, 4 position, 5 divide):
    // the picks are the entity and its boundaries (the entity alone, with `position`, for 4). In a
    // drawing view only that view changes; a break there is refused (29). New pieces go where the
    // break settings say. 0; 65 when the curves do not meet; 33 for a pick whose entity went;
    // otherwise the operation's code. The caller holds the transaction.
    static int Cut(ZVDBController& controller, int variant, bool trim, const std::vector<ZVTrimPick>& picks,
                   const ZVCoord* position, const std::string& groupName);
    // The recording of one cut: BREAKOPTIONS for a break, the picks (and position) as arrays, then
    // TRIMBREAK.
    static std::string RecordText(int variant, bool trim, const std::vector<ZVTrimPick>& picks,
                                  const ZVCoord* position, const std::string& groupName);
    // A new piece into the model as the "Break" settings say (level, attributes, group).
    static void AddBreakPiece(ZVDBController& controller, ZVEntity* piece, const std::string& groupName);
};
