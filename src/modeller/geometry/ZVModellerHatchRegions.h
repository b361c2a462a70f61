#pragma once
// The regions of a hatch and the hatch lines that fill them, in the hatch's own XY plane.
//
// The border curves are moved into the hatch plane and flattened onto it, a disk around them is split by
// them into faces, and the faces are marked by their nesting: the face on the disk's rim is outside, its
// neighbours are hatched, theirs are not, and so on (even-odd). Text boxes cut rectangular holes. Each
// grid line then runs across the faces, and the stretches between its consecutive border hits whose
// midpoints lie inside a hatched face (and outside every text box) become hatch segments.
//
// The grid is anchored at `origin` (the world origin as seen in the hatch plane): the first family runs
// along X on y = origin.y + k*spacing, the second along Y on x = origin.x + k*spacing. The k range covers
// the borders' box widened by one line on each side. Line k of a family takes its line-type code from the
// family's half of the sequence at (k mod n), taken non-negative; code 0 draws nothing.
#include <array>
#include <string>
#include <vector>

#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

// The names under which the region engine's failures are reported.
namespace ZVHatchRegionOperation {
inline constexpr const char* kProject = "hatch regions: flatten the borders";
inline constexpr const char* kSplit = "hatch regions: split the disk";
inline constexpr const char* kMark = "hatch regions: mark the faces";
inline constexpr const char* kGrid = "hatch regions: grid";
inline constexpr const char* kScan = "hatch regions: cast the lines";
inline constexpr const char* kBorders = "hatch regions: count the border curves";
}  // namespace ZVHatchRegionOperation

struct ZVHatchBorderCurve {
    ZVModellerShape edge;  // an edge in its entity's own frame (MakeEdge, MakeEdges)
    ZVMatrix toPlane;      // from that frame into the hatch plane's coordinates
};

// A text box already grown and placed in the hatch plane; its corners go round the box in order.
struct ZVHatchTextHole {
    std::array<ZVCoord, 4> corners;
};

struct ZVHatchGrid {
    ZVCoord origin;            // z is ignored
    double spacing = 0.0;      // must be positive and finite
    bool doubleHatch = false;  // a second family along Y
    // The line-type sequence (0 none, 1 solid, 2 dashed, 3 centre, 4 phantom). For a double hatch its
    // first n/2 codes serve the first family and the next n/2 the second (n the sequence's length).
    std::vector<unsigned char> types;
};

// At most this many line positions per family: a finer grid is refused rather than cast.
inline constexpr double kHatchMaxLinesPerFamily = 1000000.0;
// At most this many border curves: the split of the disk grows faster than their number (10,000 take
// seconds, 40,000 minutes), so a border of more pieces is refused before any work rather than followed.
inline constexpr std::size_t kHatchMaxBorderCurves = 20000;

struct ZVHatchSegment {
    double x1, y1, x2, y2;
};

struct ZVHatchGridLine {
    int family = 0;  // 0 along X, 1 along Y
    long long k = 0;
    unsigned char code = 0;
    std::vector<ZVHatchSegment> segments;  // ordered along the line
};

struct ZVHatchRegionResult {
    // False when the borders enclose nothing (the disk stayed one face): the caller keeps its old lines.
    bool enclosed = false;
    int faceCount = 0;
    // Every grid line that got at least one segment, family by family, k increasing.
    std::vector<ZVHatchGridLine> lines;

    // The segments as four arrays of floats (x1, y1, x2, y2 per line), for codes 1 to 4.
    std::array<std::vector<float>, 4> LineArrays() const;
};

class ZVModellerHatchRegions {
public:
    // Fails (kDegenerate, naming kGrid) for a spacing that is not positive and finite, a sequence with no
    // code for a family, or a family of more than kHatchMaxLinesPerFamily line positions; with a kernel
    // failure under the step that failed. More than kHatchMaxBorderCurves curves fail (kDegenerate, naming
    // kBorders) before any work. Curves that flatten to nothing (a line square to the plane)
    // are left out.
    [[nodiscard]] static ZVModellerResult<ZVHatchRegionResult> Compute(
        const std::vector<ZVHatchBorderCurve>& borders, const std::vector<ZVHatchTextHole>& holes,
        const ZVHatchGrid& grid);
};
