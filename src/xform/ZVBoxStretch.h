#pragma once
// The box stretch: every entity wholly inside a boundary drawn in a view moves by one translation;
// every entity the boundary crosses moves only its parts inside (ZVEntity::BoxMove). One run is one
// undo step and records BOXMOVE (the view's axes, the boundary, the vector and both sets by ID).
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"

#include <string>
#include <vector>

class ZVEntity;
class ZVPartDoc;

class ZVBoxStretch {
public:
    static constexpr unsigned kNothingFound = 672, kManualDimMessage = 12055;

    // Leaves out what the sets carry twice: the members of a crossing composite (it is stretched
    // whole) and of an inside composite (it moves once), and entities deleted since they were
    // chosen. True when a crossing dimension has a typed value (the user is asked first).
    static bool Prune(std::vector<ZVEntity*>& inside, std::vector<ZVEntity*>& crossing);

    // Moves `inside` by v and stretches `crossing` through the boundary (`polygon` in the
    // coordinates of `axes`), then updates every dependant once. 0; 29 when both sets are empty or
    // v is not finite, and then nothing changed.
    static int Stretch(ZVPartDoc& doc, const std::vector<ZVEntity*>& inside,
                       const std::vector<ZVEntity*>& crossing, const ZVMatrix& axes,
                       const std::vector<ZVCoord>& polygon, const ZVCoord& v);

    // The recording: the axes, the boundary and the two ID lists as arrays, then BOXMOVE.
    static std::string RecordText(const std::vector<ZVEntity*>& inside,
                                  const std::vector<ZVEntity*>& crossing, const ZVMatrix& axes,
                                  const std::vector<ZVCoord>& polygon, const ZVCoord& v);
};
