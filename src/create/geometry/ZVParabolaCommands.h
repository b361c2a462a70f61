#pragma once
// The parabola commands: a directrix by two positions, by a picked line or vector, or by a picked
// curve's tangent at its nearer end; then the focus and two limit positions. The steps form a
// table: the second directrix position applies to the first command only.
class ZVDBController;

class ZVParabolaCommands {
public:
    static constexpr unsigned kByPositions = 41139, kByLine = 41142, kByTangent = 41145;

    // Prompts and messages (catalog text ids); the line pick's prompt is kPickLine with kLineWord.
    static constexpr unsigned kDirectrix1 = 10034, kDirectrix2 = 10035, kPickLine = 10012, kLineWord = 302;
    static constexpr unsigned kPickCurve = 10105, kFocusPrompt = 10321, kLimit1 = 10322, kLimit2 = 10323;
    static constexpr unsigned kNotBuilt = 940;

    // Whether `step` (1 directrix, 2 its second position, 3 focus, 4 and 5 the limits) applies to
    // command `id`, and the next applicable step forward or back (0 before the first, 6 the build).
    static bool Applies(int step, unsigned id);
    static int Next(int step, unsigned id, bool forward);

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handler of the three ids; true when the command ran.
    static bool OnParabola(ZVDBController& controller, unsigned id);

    // The family's remembered position method.
    static int s_method;
};
