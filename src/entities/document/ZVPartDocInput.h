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
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"
#include "core/zv_ptr_set.h"
#include "entities/object/ZVS.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/ptr_set_base.h"

#include <string>
#include <vector>

class ZVAnim;
class ZVDrawInst;
class ZVEntity;
class ZVLevel;
class ZVLocation;
class ZVPartDoc;
class ZVPartView;
class ZVPlane;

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

    // ---- general selection and the questions commands ask. An implementation that does not
    // provide them answers 29 (nothing was asked), as without a registered implementation.
    virtual Events GenSel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& result, unsigned long flags,
                          unsigned long buttons, weak_ptr_set<ZVLevel>* drawInstLevels);
    virtual Events GenSelMethod(ZVPartDoc& doc, const char* prompt, int method, zv_ptr_set<ZVEntity>& result,
                                unsigned long flags, weak_ptr_set<ZVLevel>* drawInstLevels);
    virtual int SelMethod(ZVPartDoc& doc, int method, int mode, ZVPartView* view, zv_ptr_set<ZVEntity>& result,
                          const std::vector<ZVCoord>* points, unsigned long flags, weak_ptr_set<ZVLevel>* levels);
    virtual Events QuickChain(ZVPartDoc& doc, const zv_ptr<ZVEntity>& start, bool fromEnd,
                              zv_ptr_set<ZVEntity>& result, unsigned long flags);
    virtual Events SelLevels(ZVPartDoc& doc, const char* prompt, smart_ptr_set<ZVLevel>& levels, bool create,
                             bool single, const char* menu);
    virtual Events SelPartView(const ZVPartDoc& doc, const char* prompt, ZVPartView*& view, bool useActive,
                               bool allowAll, int* index);
    virtual Events SelectSide(ZVPartDoc& doc, const char* prompt, const ZVMatrix& plane, bool& positive,
                              bool showPlane);
    virtual Events SelectSide(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& toward,
                              bool& positive, bool showPlane);
    virtual Events SelectSide(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                              const std::vector<ZVCoord>& towards, bool& answer);
    virtual Events SelectVector(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& end1,
                                const ZVCoord& end2, bool& first);
    virtual Events SelectVectors(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                                 const std::vector<ZVCoord>& ends, int& index);
    virtual Events SelectPlanarSolidFaceAndGetMatrix(ZVPartDoc& doc, ZVMatrix& matrix);

    // ---- plane and direction input (see ZVPartDoc::DefinePlane, DefineDirection); 29 when the
    // implementation does not provide them.
    virtual Events DefinePlane(ZVPartDoc& doc, g_ptr<ZVPlane>& plane, const char* prompt, const char* menu,
                               unsigned long buttons, std::string* text);
    virtual Events DefineDirection(ZVPartDoc& doc, ZVCoord& direction, bool normalise, const char* prompt);
    // ---- a typed floating value in the conversation bar, `value` its default: 0 with the value,
    // else the ending event (1-11 menu buttons as the mask offers them). `name`: the macro variable
    // the answer is recorded under (null: not recorded).
    virtual Events GetDouble(ZVPartDoc& doc, const char* prompt, double& value, const char* name,
                             unsigned long mask);

private:
    static ZVPartDocInput*& Slot() {
        static ZVPartDocInput* input = nullptr;
        return input;
    }
};
