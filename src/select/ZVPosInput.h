#pragma once
// Position input: the nine position methods of a part's GetPos, each answering with an associative
// location (ZVPartDoc::GetPos and its relatives hand their calls here through ZVSelectInput).
#include "core/ZVCoord.h"
#include "entities/object/ZVS.h"
#include "platform/objstore/g_ptr_base.h"

#include <optional>
#include <vector>

class ZVAnim;
class ZVLocation;
class ZVPartDoc;
class ZVPartView;
class ZVSmartCur;

// The position methods; each is also the number of its menu button.
enum GPFunc { GPSmart = 1, GPPoint, GPEnd, GPCenterMid, GPIntersect, GPAlong, GPPolar, GPDelta, GPKeyIn };

class ZVPosInput {
public:
    static Events GetPos(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name,
                         ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue,
                         ZVPartView** view, unsigned long mask, const char* menu, bool smart);
    static Events GetPos(ZVPartDoc& doc, const char* prompt, int& method, ZVCoord& point, const char* name,
                         ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue,
                         ZVPartView** view, unsigned long mask, const char* menu, bool smart);
    static Events GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, g_ptr<ZVLocation>& loc,
                               ZVPartView** view, bool smart, ZVAnim* anim);
    static Events GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, ZVCoord& point, ZVPartView** view,
                               bool smart, ZVAnim* anim);
    static Events GetPosDetail(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc,
                               const char* name, const char* refName, ZVAnim* anim);
    static Events GetPosAssociated(ZVPartDoc& doc, const char* prompt, g_ptr<ZVLocation>& loc, bool more,
                                   const char* name, ZVAnim* anim);

    // Methods 1-4 (the smart cursor, point, end, centre or midpoint); `caller` is 7 or 8 when the
    // position is the base of an offset, else the method. `freePoint`, when given, takes a free
    // point of the smart method (one on nothing) in place of a location made for it: `loc` stays
    // empty then.
    static Events GetSmartPos(ZVPartDoc& doc, int method, int caller, g_ptr<ZVLocation>& loc, ZVPartView** view,
                              bool smart, ZVAnim* anim, std::optional<ZVCoord>* freePoint = nullptr);
    // Method 9: typed coordinates.
    static Events GetPosKeyIn(ZVPartDoc& doc, g_ptr<ZVLocation>& loc, ZVPartView** view);
    // Methods 5-8.
    static Events GetSmartPosIntrsct(ZVPartDoc& doc, int caller, g_ptr<ZVLocation>& loc, ZVPartView** view,
                                     unsigned long mask);
    static Events GetSmartPosAlongC(ZVPartDoc& doc, int caller, g_ptr<ZVLocation>& loc, ZVPartView** view,
                                    unsigned long mask);
    static Events GetPosPolarDelta(ZVPartDoc& doc, int method, g_ptr<ZVLocation>& loc, ZVPartView** view,
                                   bool smart);

    // The cursor point of the smart loop (the point under the cursor on the construction plane is
    // the part's own ComputeCursorPoint).
    static void ComputeCursorPoint(ZVPartDoc& doc, bool smart, ZVSmartCur& cursor, ZVCoord& point, ZVAnim* anim);
};
