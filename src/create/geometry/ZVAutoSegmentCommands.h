#pragma once
// The auto-segment commands: a picked line or arc divided into equal pieces (arcs of an arc, lines
// of a line), or any curve of one segment divided into equal chords. The picked curve is kept; the
// pieces are new entities, one undo step for each curve.
class ZVDBController;

class ZVAutoSegmentCommands {
public:
    static constexpr unsigned kPieces = 41170, kChords = 41171;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kCountPrompt = 10337, kCurvePrompt = 10292, kStartPrompt = 10030,
                              kEndPrompt = 10031;
    static constexpr unsigned kConfirmPrompt = 10338, kConfirmMenu = 10339;
    static constexpr unsigned kCannotDivide = 10431, kCountBelowOne = 10383, kArcGone = 10432;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handler of both ids; true when the command ran.
    static bool OnAutoSegment(ZVDBController& controller, unsigned id);
};
