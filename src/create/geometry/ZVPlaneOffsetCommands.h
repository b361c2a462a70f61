#pragma once
// The plane through a position, square to a picked line or vector or parallel to a picked plane
// (associative with the first id, plain with the second), and the plane square to an axis or a
// keyed-in normal at a distance from the origin. Planes have no export form: the commands record
// their undo states only.
class ZVDBController;

class ZVPlaneOffsetCommands {
public:
    static constexpr unsigned kEntityPosition = 42020, kEntityPositionPlain = 42026, kOffset = 42022;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kEntityPrompt = 10105, kPositionPrompt = 10651;
    static constexpr unsigned kNormalPrompt = 10008, kNormalMenu = 15000, kKeyInPrompt = 10009,
                              kAxisLetters = 10010;
    static constexpr unsigned kNoPlane = 10524;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handlers; true when the command ran.
    static bool OnPlaneEntityPosition(ZVDBController& controller, unsigned id);
    static bool OnPlaneOffset(ZVDBController& controller, unsigned id);

    static int s_method;
    // The offset plane's normal and menu choice, kept for the program's run.
    static double s_normal[3];
    static int s_choice;
};
