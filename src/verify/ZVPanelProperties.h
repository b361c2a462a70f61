#pragma once
// Length and panel properties of a planar profile of curves. The panel computations cut the profile,
// as the active view shows it, into strips of equal width across its whole extent; each strip's
// centre line crosses the profile's curves at an even number of points, and each pair of crossings
// (bottom to top) is a rectangle, a panel, whose area and moments add up to the profile's.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"

#include <vector>

class ZVEntity;
class ZVTempPolylineArray;

struct ZVPanelProperties {
    // First-moment mode: area, then the centroid (sums of x dA and y dA until the end).
    double area = 0.0, sx = 0.0, sy = 0.0;
    // Second-moment mode: Ix + Iy, Ix = sum of (y - ry)² dA, Iy = sum of (x - rx)² dA.
    double polar = 0.0, ix = 0.0, iy = 0.0;
    bool secondMoment = false;
    ZVCoord low, high;  // the profile's box in view coordinates
    ZVCoord reference;  // the reference point in world coordinates
    ZVMatrix view;      // view coordinates to world
    double firstX = 0.0, lastX = 0.0, width = 0.0;
    // The current strip's crossings in view coordinates, ascending in y, one per distinct y.
    std::vector<ZVCoord> crossings;

    // In second-moment mode the reference point's view x and y are the reference for the moments
    // (sx and sy hold them).
    ZVPanelProperties(const ZVCoord& low, const ZVCoord& high, const ZVMatrix& view, double width,
                      const ZVCoord& reference, bool secondMoment);
};

namespace ZVPanelRules {

inline constexpr double kMinWidth = 1e-8;

// How many panels of which width span a profile `profileWidth` wide for a width entered: n =
// floor(W / entered) + 1 panels of (W - 1e-8) / n (W / n for a profile no wider than 1e-8).
struct Plan {
    int count = 0;
    double width = 0.0;
};
enum class WidthCheck { Ok, TooSmall, TooWide };
WidthCheck PlanPanels(double profileWidth, double entered, Plan& plan);

// Both lengths of the curves: in the construction plane (`plane`, null for none) and in space. An
// entity without segments, or whose length cannot be measured, adds nothing to that total.
void SumCurveLengths(const std::vector<ZVEntity*>& curves, double& planeLength, double& length,
                     const ZVMatrix* plane);

// Adds one curve's crossings with the strip plane to the record's crossings; true when it has any.
bool AddStripIntersections(const ZVEntity& curve, const ZVMatrix& strip, ZVPanelProperties& record);
// Makes and draws (when `panels` is given) the panels of the current strip and adds them up.
void AddStripPanels(ZVPanelProperties& record, ZVTempPolylineArray* panels);
// Runs every strip: the number of strips done, 0 when a strip crosses the profile an odd number of
// times (an open or self-touching profile). A curve that the strips have passed (it had crossings,
// and has none in this strip) is not tried again. In first-moment mode the centroid ends in sx, sy.
int ComputePanels(const std::vector<ZVEntity*>& curves, ZVPanelProperties& record,
                  ZVTempPolylineArray* panels);

}  // namespace ZVPanelRules
