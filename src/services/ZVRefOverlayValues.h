#pragma once
// What a reference overlay ("rf_move", "rf_copy_entity", ...) hands to each module function, after
// the document and the entity's copious records: the operation's values as extension value types.
// Fields an overlay does not pass stay empty (see ZVCallbackLists for which overlay passes which).
#include "services/ZVSCoord.h"
#include "services/ZVSMatrix.h"

#include <array>
#include <vector>

class ZVEntity;

struct ZVRefOverlayValues {
    ZVEntity* entity = nullptr;  // the entity operated at / the copy (a module may replace the copy)
    ZVEntity* other = nullptr;   // the second and third entities of a double trim or break
    ZVEntity* third = nullptr;
    ZVSMatrix matrix;
    ZVSMatrix matrix2;
    ZVSMatrix matrix3;
    ZVSCoord point;
    ZVSCoord point2;
    std::vector<ZVSCoord> points;  // "rf_boxmove"
    int transformType = 0;
    std::array<unsigned char, 20> attrib{};  // "rf_change_attrib": a copy of the attribute change
    // "rf_copy_entity": two point lists a module may fill; used only when the caller gave both.
    bool hasCopyLists = false;
    std::vector<ZVSCoord> copyList1;
    std::vector<ZVSCoord> copyList2;
};
