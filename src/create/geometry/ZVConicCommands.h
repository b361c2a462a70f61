#pragma once
// The conic commands: through two, three or four positions with slopes, through five positions,
// and from the coefficients of the equation. The slope commands walk a table of steps: the steps
// that do not apply to the command (or to the slope method chosen) are passed in the direction of
// travel, forward after a value, backward after a back-up.
class ZVDBController;

class ZVConicCommands {
public:
    static constexpr unsigned kTwoPoints = 41140, kThreePoints = 41143, kFourPoints = 41146;
    static constexpr unsigned kFivePoints = 41147, kCoefficients = 41148;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kP1 = 10034, kP2 = 10035, kP3 = 10036, kP4 = 10286, kP5 = 10287;
    static constexpr unsigned kRhoPrompt = 10290, kFirstSlopePosPrompt = 10288, kSecondSlopePosPrompt = 10289;
    static constexpr unsigned kMethodPrompt = 10291, kMethodMenu = 15037;
    static constexpr unsigned kSlopeA = 10025, kSlopeB = 10026, kCurvePrompt = 10292, kVectorPrompt = 10293;
    static constexpr unsigned kAnglePrompt = 10318, kFirstCoefficientPrompt = 10294;
    static constexpr unsigned kRhoRange = 10300, kCollinear = 3116, kPosOf3 = 10898, kPosOf4 = 10899;
    static constexpr unsigned kSlopeAlongChord = 10900, kNoConic = 10523, kNotBuilt = 10301;
    static constexpr unsigned kTooShort = 938, kNoDirection = 10519;

    // The steps of the slope commands.
    enum Step : int {
        kStepP1 = 1,
        kStepP2 = 2,
        kStepRho = 3,
        kStepP3 = 4,
        kStepP4 = 5,
        kStepFirstPos = 6,
        kStepMethod1 = 7,
        kStepSlope1A = 8,
        kStepSlope1B = 9,  // the second position of a slope by two positions
        kStepSecondPos = 13,
        kStepMethod2 = 14,
        kStepSlope2A = 15,
        kStepSlope2B = 16,
        kStepBuild = 20,
    };
    // Whether `step` applies to command `id` when slopes are given by `method` (1 two positions,
    // 2 a curve's tangent, 3 a typed vector, 4 an angle).
    static bool Applies(int step, unsigned id, int method);
    // The next applicable step after `step` forward (up to kStepBuild), or the previous one back
    // (0 before the first).
    static int Next(int step, unsigned id, int method, bool forward);

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handlers; true when the command ran.
    static bool OnConicSlopes(ZVDBController& controller, unsigned id);
    static bool OnConicFivePoints(ZVDBController& controller, unsigned id);
    static bool OnConicCoefficients(ZVDBController& controller, unsigned id);

    // The remembered position methods, and the coefficients of the run.
    static int s_slopesMethod;
    static int s_fiveMethod;
    static int s_coefficientsMethod;
    static double s_coefficients[6];
};
