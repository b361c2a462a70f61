#pragma once
// The part's general selection: the loop over the selection methods that commands ask through
// (ZVPartDoc::GenSel), each method, and the questions about views, sides and directions. The
// document reaches these through the selection layer's registered input (ZVSelectInput).
//
// Every method takes the set it adds to, removes from or toggles (op) and the selection flags
// (ZVSel::...), and returns the event that ended it: 0 when it selected, else 1-17 as the prompts.
// The *Ent forms select without prompting and return 0 when the set changed, 33 when nothing did.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"
#include "core/zv_ptr_set.h"
#include "entities/object/ZVS.h"
#include "platform/graphics/ZVGPoint.h"
#include "platform/objstore/ptr_set_base.h"
#include "select/ZVPick.h"

#include <string>
#include <vector>

class ZVDrawInst;
class ZVEntity;
class ZVLevel;
class ZVPartDoc;
class ZVPartView;

class ZVGenSel {
public:
    // ---- the loop and its dispatch (ZVGenSel.cpp)
    // Clears `result` and runs the selection loop; a successful selection becomes the document's
    // last selection while "SelectionList" is on.
    static Events GenSel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& result,
                         unsigned long flags, unsigned long buttons, weak_ptr_set<ZVLevel>* drawInstLevels);
    // One method without the menu loop; nothing is recorded.
    static Events GenSelMethod(ZVPartDoc& doc, const char* prompt, int method, zv_ptr_set<ZVEntity>& result,
                               unsigned long flags, weak_ptr_set<ZVLevel>* drawInstLevels);
    // Selection without prompting from world points of a view (window 3, polygon 4, all displayed
    // 7, levels 8): 0, 33, 14, 55 or 29.
    static int SelMethod(ZVPartDoc& doc, int method, int mode, ZVPartView* view, zv_ptr_set<ZVEntity>& result,
                         const std::vector<ZVCoord>* points, unsigned long flags,
                         weak_ptr_set<ZVLevel>* levels);
    // Methods 1-8; 29 for any other number.
    static Events SelFunction(ZVPartDoc& doc, const char* prompt, int method, zv_ptr_set<ZVEntity>& set,
                              unsigned long flags, ZVS::SelSetOperation op);
    // Smart selection: a click toggles what it picks, a drag selects a window.
    static Events SelSmart(ZVPartDoc& doc, const char* prompt, const char* secondPrompt,
                           const char* menuAfterFirstPick, unsigned long buttons, unsigned long buttons2,
                           zv_ptr_set<ZVEntity>& set, unsigned long flags);
    static Events SelSingle(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set,
                            unsigned long flags, ZVS::SelSetOperation op);
    // The group question for one picked entity.
    static Events SelSingleGroup(ZVPartDoc& doc, zv_ptr<ZVEntity>& entity, zv_ptr_set<ZVEntity>& result,
                                 unsigned long flags, ZVS::SelSetOperation op);

    // ---- window, polygon and all displayed (ZVSelArea.cpp); corners and points are window points
    static Events SelWindow(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set,
                            unsigned long flags, ZVS::SelSetOperation op);
    static int SelWindowEnt(ZVPartDoc& doc, int mode, ZVPartView* view, const HPoint* corners,
                            zv_ptr_set<ZVEntity>& set, unsigned long flags, ZVS::SelSetOperation op);
    static Events SelPolygon(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set,
                             unsigned long flags, ZVS::SelSetOperation op);
    static int SelPolygonEnt(ZVPartDoc& doc, int mode, ZVPartView* view, int count, const HPoint* points,
                             zv_ptr_set<ZVEntity>& set, unsigned long flags, ZVS::SelSetOperation op);
    static Events SelAllDsp(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set,
                            unsigned long flags, ZVS::SelSetOperation op);
    // 0, 33 nothing, 14 mask dialog cancelled, 55 a mode other than 4, 5 or 6.
    static int SelAllEnt(ZVPartDoc& doc, int mode, ZVPartView* view, zv_ptr_set<ZVEntity>& set,
                         unsigned long flags, ZVS::SelSetOperation op);

    // ---- chains (ZVSelChain.cpp)
    static Events SelChain(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                           ZVS::SelSetOperation op);
    static int SelChainEnt(ZVPartDoc& doc, ZVPartView* view, const ZVCoord& chainPoint, double chainTol,
                           double restrictTol, zv_ptr_set<ZVEntity>& result, unsigned long flags,
                           ZVS::SelSetOperation op);
    static Events QuickChain(ZVPartDoc& doc, const zv_ptr<ZVEntity>& start, bool fromEnd,
                             zv_ptr_set<ZVEntity>& result, unsigned long flags);
    static Events SelChainFace(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set,
                               unsigned long flags, ZVS::SelSetOperation op);

    // ---- group, level and plane (ZVSelGroups.cpp)
    static Events SelGroup(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                           ZVS::SelSetOperation op);
    static Events SelLevel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                           ZVS::SelSetOperation op);
    // 0, 33 nothing, 29 no level set.
    static int SelLevelEnt(ZVPartDoc& doc, weak_ptr_set<ZVLevel>* levels, zv_ptr_set<ZVEntity>& set,
                           unsigned long flags, ZVS::SelSetOperation op);
    static Events SelPlane(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                           ZVS::SelSetOperation op);
    // The level prompt of the level commands (text 10252 for an empty prompt): a picked entity gives
    // its level (the drawing instance's when picked through one), menu button 1 the active level,
    // accept with typed text the levels it names (LevelsFromPick); `menu` is the caller's menu text
    // (may be null). 13-17 return at once; input that names no level shows message 10600 and asks
    // again. Otherwise the event that gave the levels.
    static Events SelLevels(ZVPartDoc& doc, const char* prompt, smart_ptr_set<ZVLevel>& levels, bool create,
                            bool single, const char* menu);
    // Empties `levels` and fills it from the prompt's event: 0 the pick's level, 1 the active level
    // (made in a part without levels), 12 the typed list: comma-separated level numbers and ranges
    // ("2.1-2.4", made when missing with `create`) or level names (never made); items that name no
    // level are passed over, and with `single` the first level alone counts. Any other event: none.
    static void LevelsFromPick(Events event, ZVPartDoc& doc, const std::string& typed,
                               const zv_ptr<ZVEntity>& picked, const ZVDrawInst* inst,
                               smart_ptr_set<ZVLevel>& levels, bool single, bool create);

    // ---- the questions (ZVSelQuestions.cpp)
    static Events SelPartView(const ZVPartDoc& doc, const char* prompt, ZVPartView*& view, bool useActive,
                              bool allowAll, int* index);
    static Events SelectSide(ZVPartDoc& doc, const char* prompt, const ZVMatrix& plane, bool& positive,
                             bool showPlane);
    static Events SelectSide(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& toward,
                             bool& positive, bool showPlane);
    static Events SelectSide(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                             const std::vector<ZVCoord>& towards, bool& answer);
    static Events SelectVector(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& end1,
                               const ZVCoord& end2, bool& first);
    static Events SelectVectors(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                                const std::vector<ZVCoord>& ends, int& index);
};
