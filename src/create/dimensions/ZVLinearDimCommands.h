#pragma once
// The linear and baseline dimension commands: one handler for twenty ids. A linear dimension
// measures two picked locations horizontally, vertically or along an axis (typed, computed from the
// two locations or given by two more points), singly or chained end to end, optionally with the
// radius or diameter symbol; a baseline set measures every further location from one base
// location. The new dimension follows the cursor while its text location is asked. Each placed
// dimension (each parent with its first child, each later child) is one undo step and records its
// LINDIM, BASEDIM or ADDBASEDIM block, which replays to the same dimension.
class ZVDBController;

class ZVLinearDimCommands {
public:
    // Linear: horizontal, vertical, parallel (each single and chained), radius and diameter.
    static constexpr unsigned kHorizontal = 41266, kHorizontalChain = 41267, kVertical = 41268,
                              kVerticalChain = 41269, kParallel = 41270, kParallelChain = 41271,
                              kRadius = 41286, kDiameter = 41287;
    // Baseline sets by style (1, 0, 2, 3) on the three axes.
    static constexpr unsigned kBaseHorizontal[4] = {41314, 41315, 41316, 41317};
    static constexpr unsigned kBaseVertical[4] = {41320, 41321, 41322, 41323};
    static constexpr unsigned kBaseParallel[4] = {41326, 41327, 41330, 41331};

    // Prompts and messages (catalog text ids).
    static constexpr unsigned kFirstPrompt = 10044, kSecondPrompt = 10045, kTextPrompt = 10046,
                              kAnglePrompt = 10047, kAxisFirstPrompt = 10049, kAxisSecondPrompt = 10050,
                              kNextPrompt = 10051, kAngleMenu = 15002;
    static constexpr unsigned kUnusable = 866, kFirstLost = 842, kSecondLost = 843, kCoincide = 844,
                              kOtherInstance = 900, kNotMade = 10527;

    static void Install();
    static void Uninstall();

    // Any other id enters the frame and leaves at once.
    static bool OnLinearDimension(ZVDBController& controller, unsigned id);

    // The position methods of the location prompts and of the text prompt (kept between runs).
    static int s_locationMethod;
    static int s_textMethod;
};
