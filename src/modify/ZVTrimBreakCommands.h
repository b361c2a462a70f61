#pragma once
// The trim and break commands: shorten a curve to one or two boundaries, to its crossing with a
// second curve or to a picked position (trim, 41186-41191), or cut it there into pieces that all stay
// in the part (break, 41202-41207, each its trim twin + 16). A curve picked through a drawing view
// is trimmed in that view only; a break there is refused. Each operation is one undo step; the
// command then asks for the next entity until the user leaves.
#include <string>

class ZVDBController;
class ZVEntity;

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
    // A new piece into the model as the "Break" settings say (level, attributes, group).
    static void AddBreakPiece(ZVDBController& controller, ZVEntity* piece, const std::string& groupName);
};
