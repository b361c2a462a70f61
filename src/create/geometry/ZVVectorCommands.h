#pragma once
// The vector commands: between two positions, from a base and typed components, and a picked
// vector turned toward another by an angle. Vectors have no export form: the commands record their
// masks and undo states only.
class ZVDBController;

class ZVVectorCommands {
public:
    static constexpr unsigned kTwoPositions = 42034, kComponents = 42035, kTurned = 42036;

    // Prompts and messages (catalog text ids).
    static constexpr unsigned kBasePrompt = 10000, kSecondPrompt = 10005, kComponentsPrompt = 10001;
    static constexpr unsigned kX = 10002, kY = 10003, kZ = 10004;
    static constexpr unsigned kFirstVector = 10652, kSecondVector = 10653, kAnglePrompt = 10121;
    static constexpr unsigned kNoDirection = 10519;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handlers; true when the command ran.
    static bool OnVectorTwoPositions(ZVDBController& controller, unsigned id);
    static bool OnVectorComponents(ZVDBController& controller, unsigned id);
    static bool OnVectorTurned(ZVDBController& controller, unsigned id);

    static int s_twoPositionsMethod;
    static int s_componentsMethod;
    // The components last typed, kept for the program's run.
    static double s_components[3];
};
