#pragma once
// What the group, level and plane selection offers beside its ZVGenSel members: the group list
// that the dialog layer registers, the level step of the selection loop, and the plane test that
// decides which entities lie in a plane.
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"
#include "entities/object/ZVS.h"
#include "platform/objstore/ptr_set_base.h"
#include "select/ZVPick.h"

class ZVGroup;
class ZVLevel;
class ZVPartDoc;

// ---- the group list of the group selection (its menu item 3)
//
// The dialog layer registers the window that lists the part's groups (number, name, sub-groups).
// It runs modally and answers the number of the group the user chose in it, or 0 when the list
// was closed without a choice (or the number names no group): the group selection then asks its
// menu again. Without a registered window
// (headless runs, scripts) the list is asked as a typed group number or name, so that an input
// script answers it with its text step ("type 0 Bolts" and "accept", or "answer Bolts"); an empty
// text or back up closes the list without a choice.
using ZVGroupListRunner = int (*)(ZVPartDoc& doc);
void SetGroupListRunner(ZVGroupListRunner runner);  // null: the typed question
ZVGroupListRunner GetGroupListRunner();
// Runs the registered list, or the typed question without one; 13-17 end the list as its events.
Events RunGroupList(ZVPartDoc& doc, ZVGroup*& chosen);

// ---- the level step of the selection loop (button 10, method 8 of one method alone)
//
// Asks for levels (ZVGenSel::SelLevels) and adds them to, or with SelRemove removes them from, the
// caller's level set of drawing instances. 0 when levels were taken, else the event that ended
// the question. A caller who offers the level button without a level set gets nothing done: the
// step asks nothing and answers 13, which takes the loop back to its smart method.
Events SelDrawInstLevels(ZVPartDoc& doc, const char* prompt, weak_ptr_set<ZVLevel>* levels,
                         ZVS::SelSetOperation op);

// ---- the plane test of the plane selection
//
// The entities of `candidates` that lie in the XY plane of `plane`, added to `taken`: a curve whose
// plane intersection finds no crossing and no side, and an annotation (notes, dimensions, labels
// and the other annotation mask types) whose own plane is the plane (Z axes parallel, either
// sense, its origin within 1e-8 of the plane). Returns the number taken.
int CollectInPlane(const ZVMatrix& plane, const zv_ptr_set<ZVEntity>& candidates,
                   zv_ptr_set<ZVEntity>& taken);
// The mask types that the plane test treats as annotations.
bool IsAnnotationMaskType(int maskType);
