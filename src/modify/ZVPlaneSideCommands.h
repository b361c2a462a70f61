#pragma once
// The plane-side commands: select curves, define a plane and pick a side, then trim the curves at
// the plane keeping that side (41192), break them there (41208), delete the curves on the other
// side (43584) or give the part's active attributes to those on the chosen side (43573). The last
// two ask once whether curves that cross the plane or lie in it count. Each pass is one undo step
// recorded as PLANESIDE mode, answer, side, plane after the plane's values, which replays it on the
// recorded selection.
#include <vector>

class ZVDBController;
class ZVEntity;
class ZVMatrix;
class ZVPartDoc;

class ZVPlaneSideCommands {
public:
    static constexpr unsigned kTrim = 41192, kBreak = 41208, kAttributes = 43573, kDelete = 43584;
    enum Mode { kTrimMode = 0, kBreakMode = 1, kDeleteMode = 3, kAttributesMode = 4 };
    static constexpr unsigned kQuestion = 10188, kPlanePrompt = 10189, kSidePrompt = 10190;

    static void Install();
    static void Uninstall();

    static bool PlaneSide(ZVDBController& controller, unsigned id);

    // Trims (or breaks) each curve at the plane, keeping the side true (the plane's +Z) or false;
    // the pieces go on the active level in no group, those on the far side in the active
    // attributes. A curve the plane does not cut stays as it is.
    static void TrimBreakAtPlane(ZVDBController& controller, const std::vector<ZVEntity*>& curves,
                                 const ZVMatrix& plane, bool side, bool trim);
    // The active attributes for the curves on the chosen side; with `answer` also for those that
    // cross the plane or lie in it.
    static void ApplyAttribsBySide(ZVPartDoc& doc, const std::vector<ZVEntity*>& curves,
                                   const ZVMatrix& plane, bool side, bool answer);
    // Deletes the curves on the side not chosen; with `answer` also those that cross the plane or
    // lie in it. Curves whose deletion is forbidden or refused stay.
    static void DeleteBySide(ZVPartDoc& doc, const std::vector<ZVEntity*>& curves, const ZVMatrix& plane,
                             bool side, bool answer);
    // The change of a mode on the curves.
    static void Apply(ZVDBController& controller, int mode, const std::vector<ZVEntity*>& curves,
                      const ZVMatrix& plane, bool side, bool answer);
};
