#pragma once
// The chamfer dimension commands: the user picks the line of a chamfer and places the text; 41346
// makes chamfer type 0, 41347 (and any other id given to the handler) type 1. Each dimension is
// one undo step and records its CHAMFDIM block, after the location its text depth is read from
// (the line's midpoint), so that the recording replays.
class ZVDBController;

class ZVChamferDimCommands {
public:
    static constexpr unsigned kTypeZero = 41346, kTypeOne = 41347;
    static constexpr unsigned kLinePrompt = 10223, kTextPrompt = 10046, kWrongKind = 869, kNotMade = 10432;

    static void Install();
    static void Uninstall();

    static bool OnChamferDimension(ZVDBController& controller, unsigned id);

    static int s_textMethod;
};
