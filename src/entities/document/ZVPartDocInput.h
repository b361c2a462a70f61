#pragma once
// The part's interactive input: positions, entities, polygons, windows and the nearest-entity
// pick. Commands of every layer ask through the part document's members of the same names
// (ZVPartDoc::GetPos ...); the document hands each call to the implementation that the selection
// layer registers at start-up (ZVSelectInput), since the prompts wait in the main frame's input
// loop, which lives above the model. Without a registered implementation every prompt answers 29
// and FindEnt 54, so a program without the selection layer never waits.
//
// Results are input events (0 when answered, else the event that ended the input); see each
// member of ZVPartDoc for its own codes.
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"
#include "core/zv_ptr_set.h"
#include "entities/object/ZVS.h"
#include "platform/objstore/g_ptr_base.h"

#include <string>
#include <vector>

class ZVAnim;
class ZVDrawInst;
class ZVEntity;
class ZVLocation;
class ZVPartDoc;
class ZVPartView;

class ZVPartDocInput {
public:
    virtual ~ZVPartDocInput() = default;

    // The registered implementation, null when none. Set does not take ownership.
    static ZVPartDocInput* Get() { return Slot(); }
    static void Set(ZVPartDocInput* input) { Slot() = input; }

    // ---- positions
    virtual Events GetPos(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name,
                          ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue,
                          ZVPartView** view, unsigned long mask, const char* menu, bool smart) = 0;
    virtual Events GetPos(ZVPartDoc& doc, const char* prompt, int& method, ZVCoord& point, const char* name,
                          ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue,
                          ZVPartView** view, unsigned long mask, const char* menu, bool smart) = 0;
    virtual Events GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, g_ptr<ZVLocation>& loc,
                                ZVPartView** view, bool smart, ZVAnim* anim) = 0;
    virtual Events GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, ZVCoord& point, ZVPartView** view,
                                bool smart, ZVAnim* anim) = 0;
    virtual Events GetPosDetail(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc,
                                const char* name, const char* refName, ZVAnim* anim) = 0;
    virtual Events GetPosAssociated(ZVPartDoc& doc, const char* prompt, g_ptr<ZVLocation>& loc, bool more,
                                    const char* name, ZVAnim* anim) = 0;

    // ---- entities and areas
    virtual Events GetOneEntity(ZVPartDoc& doc, const char* prompt, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                                unsigned long flags, int* segment, double* parameter, ZVPartView** view,
                                ZVCoord* pickPoint, const char* name, ZVAnim* anim, std::string* editValue,
                                zv_ptr_set<ZVEntity>* taken, const char* menu, unsigned long mask) = 0;
    // clang-format off
    virtual Events GetTwoEntities(ZVPartDoc& doc, bool oneClick, const char* prompt, const char* prompt1, const char* prompt2,
        zv_ptr<ZVEntity>& entity1, ZVDrawInst*& inst1, zv_ptr<ZVEntity>& entity2, ZVDrawInst*& inst2, unsigned long flags,
        int* segment1, double* parameter1, int* segment2, double* parameter2, ZVPartView** view, ZVCoord* pickPoint,
        const char* name1, const char* name2, ZVAnim* anim) = 0;
    // clang-format on
    virtual Events GetPolygon(ZVPartDoc& doc, const char* prompt, std::vector<ZVCoord>& points,
                              ZVPartView** view) = 0;
    virtual Events GetWindow(ZVPartDoc& doc, const char* prompt1, const char* prompt2, const char* menu,
                             unsigned long mask, int highlighted, std::vector<ZVCoord>& corners,
                             ZVPartView** view) = 0;
    virtual Events HatchSelection(ZVPartDoc& doc, zv_ptr_set<ZVEntity>& border) = 0;

    // ---- the nearest acceptable entity at a world point of a view: 0, 33 nothing, 54 no view.
    virtual int FindEnt(ZVPartDoc& doc, ZVPartView* view, const ZVCoord& point, zv_ptr<ZVEntity>& entity,
                        ZVDrawInst*& inst, unsigned long flags, int* segment, double* parameter,
                        zv_ptr_set<ZVEntity>* exclude) = 0;

private:
    static ZVPartDocInput*& Slot() {
        static ZVPartDocInput* input = nullptr;
        return input;
    }
};
