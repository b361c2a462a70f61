#pragma once
// The sector of two crossing lines that a picked point lies in, as an angular dimension measures
// it: which of the two lines to turn round (exchange its start and end) so that the directions
// from each line's start to its end bound the sector holding the point. The placing commands and
// the replay of their statements decide it alike.
#include "core/ZVCoord.h"

struct ZVAngularSector {
    bool reverseFirst = false;
    bool reverseSecond = false;

    // The line ends, the pick and the crossing point in the plane's own coordinates (z ignored).
    static ZVAngularSector Pick(const ZVCoord& start1, const ZVCoord& end1, const ZVCoord& start2,
                                const ZVCoord& end2, const ZVCoord& pick, const ZVCoord& vertex);
};
