/*
 * Declares a stateless set of static prompts that run their own event loop on a part document and
 * return the event that ended it, with EvNone standing for a completed input and results passed
 * back through reference and pointer parameters.
 */
#pragma once
// Entity, polygon and window input of a part (ZVPartDoc::GetOneEntity and its relatives hand their
// calls here through ZVSelectInput).
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"
#include "core/zv_ptr_set.h"
#include "entities/object/ZVS.h"

#include <string>
#include <vector>

class ZVAnim;
class ZVDrawInst;
class ZVEntity;
class ZVPartDoc;
class ZVPartView;

class ZVEntInput {
public:
    // The segment, parameter, view and pickPoint pointers may be null.
    static Events GetOneEntity(ZVPartDoc& doc, const char* prompt, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                               unsigned long flags, int* segment, double* parameter, ZVPartView** view,
                               ZVCoord* pickPoint, const char* name, ZVAnim* anim, std::string* editValue,
                               zv_ptr_set<ZVEntity>* taken, const char* menu, unsigned long mask);
    static Events GetTwoEntities(ZVPartDoc& doc, bool oneClick, const char* prompt, const char* prompt1,
                                 const char* prompt2, zv_ptr<ZVEntity>& entity1, ZVDrawInst*& inst1,
                                 zv_ptr<ZVEntity>& entity2, ZVDrawInst*& inst2, unsigned long flags, int* segment1,
                                 double* parameter1, int* segment2, double* parameter2, ZVPartView** view,
                                 ZVCoord* pickPoint, const char* name1, const char* name2, ZVAnim* anim);
    // Points passed in are display coordinates and come back in active ones; accept needs at least
    // three.
    static Events GetPolygon(ZVPartDoc& doc, const char* prompt, std::vector<ZVCoord>& points, ZVPartView** view);
    // Only the first corner passed in is kept, as the start; success leaves two corners in active
    // coordinates.
    static Events GetWindow(ZVPartDoc& doc, const char* prompt1, const char* prompt2, const char* menu,
                            unsigned long mask, int highlighted, std::vector<ZVCoord>& corners, ZVPartView** view);
    static Events HatchSelection(ZVPartDoc& doc, zv_ptr_set<ZVEntity>& border);
};
