#pragma once
// The mesh commands that carry a generator along a path they make themselves: a straight sweep
// along a direction, a revolution about an axis, and a sphere. They share the entity kinds, the
// preview and the creation with the curve meshes (ZVMeshCommands). The direction and axis steps
// form a table by how they are given (1 two positions, 2 a line, 3 a curve's end, 4 a vector).
class ZVDBController;

class ZVAxisMeshCommands {
public:
    static constexpr unsigned kSweep = 41158, kRevolve = 41160, kSphere = 41156;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kDirectionPrompt = 10107, kAxisPrompt = 10108, kAxisMenu = 15012;
    static constexpr unsigned kPos1 = 10025, kPos2 = 10026, kLinePick = 11055, kCurvePick = 11056;
    static constexpr unsigned kAxisLinePick = 10012, kLineWord = 302, kAxisCurvePick = 10105;
    static constexpr unsigned kVectorPrompt = 10038, kLengthPrompt = 10111, kAnglePrompt = 10121;
    static constexpr unsigned kSweepDivisions = 10114, kRevolveDivisions = 10115;
    static constexpr unsigned kSizeFormPrompt = 10200, kSizeFormMenu = 15011, kCentrePrompt = 10032;
    static constexpr unsigned kRadiusPrompt = 10028, kDiameterPrompt = 10029;
    static constexpr unsigned kLatitudePrompt = 10112, kLongitudePrompt = 10113;
    static constexpr unsigned kNurbsDivisions = 11100, kSplineDivisions = 11101;
    static constexpr unsigned kCoincide = 938, kNoDirection = 10519;

    // Whether a direction step applies to the way the direction is given: 1 first position,
    // 2 second position, 3 pick, 4 typed vector, 5 (revolution) the axis position after a vector.
    static bool DirectionStepApplies(int step, int axisType, bool revolution);

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handlers; true when the command ran.
    static bool OnMeshSweepAxis(ZVDBController& controller, unsigned id);
    static bool OnMeshRevolve(ZVDBController& controller, unsigned id);
    static bool OnMeshSphere(ZVDBController& controller, unsigned id);

    static int s_sweepMethod;
    static int s_revolveMethod;
    static int s_sphereMethod;
};
