#pragma once
// The leader (41474) and witness line (41476) commands. The user chooses how lines are given, then
// places lines that way until back-up returns to the choice: 1 along picked points (back-up drops
// the last point, accept ends the line), 2 from a start to an end point, each further line
// starting where the last ended (back-up at the end point breaks the chain). A leader carries the
// active first arrowhead at its last point given; a witness line none. Each line is one undo step
// and records its LEADERWIT statement, whose points, in the line's own order, are read from the
// recorded locations, so that the recording replays to the same line.
class ZVDBController;

class ZVLeaderCommands {
public:
    static constexpr unsigned kLeader = 41474, kWitness = 41476;
    static constexpr unsigned kModePrompt = 871, kModeMenu = 15014, kStartPrompt = 10025, kNextPrompt = 873,
                              kNoStart = 842;
    static constexpr unsigned long kModeButtons = 8191, kNextMenu = 12799;

    static void Install();
    static void Uninstall();

    static bool OnLeaderWitness(ZVDBController& controller, unsigned id);

    static int s_mode;    // the last choice, kept from run to run
    static int s_method;  // the position method of the point prompts
};
