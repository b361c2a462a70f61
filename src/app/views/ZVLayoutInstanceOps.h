#pragma once
// What the layout view's drawing-view commands do once their picks and values are in: the
// refusals (a section view 10617, a frozen view 867, each shown once per selection), scaling
// several views by a factor (11007 below the smallest), the rendering list, turning a view to a
// typed angle, freezing, lining one view up with another or a point of a view up with a point or
// a line, and turning a view to another direction with the same model point at its centre. The
// commands' prompts and loops are in ZVLayoutViewCore; these run without a window.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"

#include <optional>
#include <vector>

class ZVDrawInst;

class ZVLayoutInstanceOps {
public:
    static constexpr unsigned kSectionView = 10617, kFrozen = 867, kBelowMinimum = 11007;

    // 0 when a command may change the view, else the message that refuses it (10617 a section
    // view, 867 a frozen one; `frozenToo` false lets a frozen view through).
    static unsigned Refusal(const ZVDrawInst* inst, bool frozenToo = true);
    // The views a command may change, in order; the refusals are shown once each.
    static std::vector<ZVDrawInst*> Usable(const std::vector<ZVDrawInst*>& picked);

    // False, with message 11007 naming the smallest factor, for a factor below it (or not finite).
    static bool CheckFactor(double factor);
    // Border and scale of every view multiplied by the factor; false (nothing changes) for a
    // refused factor.
    static bool ScaleInstances(const std::vector<ZVDrawInst*>& instances, double factor);
    // The border alone.
    static bool ScaleBorder(ZVDrawInst& inst, double factor);

    // The rendering a line of the rendering list gives: lines 0-7 their own number, line 8 gives 9;
    // nothing for any other line.
    static std::optional<int> RenderingOfLine(int line);
    // Each usable view takes the rendering; false when none did.
    static bool SetRendering(const std::vector<ZVDrawInst*>& instances, int rendering);

    // A typed angle in degrees as the rotation it sets: radians in [0, 2 pi); nothing for a value
    // that is not finite.
    static std::optional<double> RotationOfDegrees(double degrees);
    // The current rotation shown in degrees, in [0, 360).
    static double DegreesOfRotation(double radians);

    // Freezes a thawed view and thaws a frozen one. The part counts as changed; no undo step is
    // noted for it.
    static void ToggleFreeze(ZVDrawInst& inst);

    // Moves the view so that its sheet point q lands on the line through p at `angle` (radians),
    // where s puts it along that line (see ZVDrawInstPlacement::AlignTarget). False (nothing
    // moves) for points or an angle that are not finite.
    static bool AlignPoint(ZVDrawInst& inst, const ZVCoord& p, const ZVCoord& q, const ZVCoord& s,
                           double angle);

    // Lining `inst` up with `reference`: the rotation the view takes, the direction (radians) of
    // the line it may then slide along, and the sheet point its origin moves to so that the
    // model origin shows on one line in both views.
    struct Alignment {
        double rotation = 0.0;
        double guide = 0.0;
        ZVCoord origin;
    };
    static Alignment AlignWith(const ZVDrawInst& reference, const ZVDrawInst& inst);
    // Applies an alignment: the view turns (its border grown to hold it) and moves to the origin.
    static void ApplyAlignment(ZVDrawInst& inst, const Alignment& a);
    // Where a placement point lands on the guide line through the alignment's origin.
    static ZVCoord OnGuide(const Alignment& a, const ZVCoord& placement);

    // Turns the view to look along another orientation, the model point at its centre kept.
    static bool SetViewDirection(ZVDrawInst& inst, const ZVMatrix& orientation);
};
