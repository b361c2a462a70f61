#pragma once
// A stand-in for the part's general selection, until the selection subsystem with its methods,
// set operations, highlighting and recorded GENSEL statement exists. It asks as that selection
// does (the prompt, the accept button, back up and escape) and, on accept, selects every entity
// that lies directly on a level of the part (what "all displayed" picks), in ID order, that the
// masks in force allow (ZVUserMask::Allows).
#include "app/ZVInputEvent.h"

#include <string>
#include <vector>

class ZVEntity;
class ZVMainFrameCore;
class ZVPartDoc;

class ZVSelectStandIn {
public:
    // 0 with `selected` filled; otherwise the event that ended the wait (13 to 17, and 16 when
    // the program quits). Other codes (menu buttons, 18, 19) do not end it.
    static Events GenSel(ZVMainFrameCore& frame, ZVPartDoc& doc, const std::string& prompt,
                         std::vector<ZVEntity*>& selected);
};
