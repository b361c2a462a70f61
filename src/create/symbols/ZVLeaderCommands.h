#pragma once
// The leader (41474) and witness line (41476) commands. The user chooses how lines are given, then
// places lines that way until back-up returns to the choice: 1 along picked points (back-up drops
// the last point, accept ends the line), 2 from a start to an end point, each further line
// starting where the last ended (back-up at the end point breaks the chain), 3 parallel to a
// reference line or vector through a position, 4 from a position to the nearest point of a
// reference (after each line of modes 3 and 4 the reference is asked again). A leader carries the
// active first arrowhead at its last point given; a witness line none. The line lies in the
// construction plane; with 3D construction on, at the depth of its last point. Each line is one
// undo step and records its LEADERWIT statement, whose points, in the line's own order, are read
// from the recorded locations (modes 1 and 2) or assigned in construction-plane x and y (modes 3
// and 4), so that the recording replays to the same line; with 3D construction on, SET DEPTH lines
// put the depth at the line's around it, and back.
class ZVDBController;

class ZVLeaderCommands {
public:
    static constexpr unsigned kLeader = 41474, kWitness = 41476;
    static constexpr unsigned kModePrompt = 871, kModeMenu = 15014, kStartPrompt = 10025, kNextPrompt = 873,
                              kNoStart = 842, kReferencePrompt = 10080, kPositionPrompt = 603;
    static constexpr int kConst3DSetting = 0, kDepthSetting = 26;
    static constexpr unsigned long kModeButtons = 8191, kNextMenu = 12799;

    static void Install();
    static void Uninstall();

    static bool OnLeaderWitness(ZVDBController& controller, unsigned id);

    static int s_mode;    // the last choice, kept from run to run
    static int s_method;       // the position method of the point prompts
    static int s_coordMethod;  // the position method of the positions of modes 3 and 4
};
