#pragma once
// The line commands: two positions, connected lines, horizontal and vertical lines across the
// view, and lines parallel to a picked line through a position or at a distance. Every line is
// built with the active attributes on the active level, one undo step per pass, and recorded so
// that a replay builds it again.
class ZVDBController;

class ZVLineCommands {
public:
    static constexpr unsigned kTwoPoints = 40994;
    static constexpr unsigned kConnected = 40999;
    static constexpr unsigned kHorizontal = 40996;
    static constexpr unsigned kVertical = 41001;
    static constexpr unsigned kHorizontalVertical = 41006;
    static constexpr unsigned kParallelPoint = 40995;
    static constexpr unsigned kParallelDistance = 41000;

    // Prompts and messages (catalog text ids).
    static constexpr unsigned kFirstPrompt = 10025, kSecondPrompt = 10026;
    static constexpr unsigned kThroughPrompt = 10027;
    static constexpr unsigned kDistancePrompt = 10079, kLinePrompt = 10080, kParallelPrompt = 10081;
    static constexpr unsigned kSidePrompt = 10083;
    static constexpr unsigned kTooShort = 938;
    static constexpr unsigned kNoView = 10525;
    static constexpr unsigned kLineGone = 10432;
    static constexpr unsigned kAlongNormal = 11097;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handlers (the family's ids); true when the command ran.
    static bool OnLineTwoPoints(ZVDBController& controller, unsigned id);
    static bool OnLineHorzVert(ZVDBController& controller, unsigned id);
    static bool OnLineParallelPoint(ZVDBController& controller, unsigned id);
    static bool OnLineParallelDist(ZVDBController& controller, unsigned id);

    // The remembered position methods of the three handlers that ask for positions.
    static int s_twoPointsMethod;
    static int s_horzVertMethod;
    static int s_parallelMethod;
    // The label counter of the parallel-at-a-distance text; never reset.
    static int s_distanceLabel;
};
