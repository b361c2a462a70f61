/*
 * Connects the input requests made on a part to the services that carry them out: position and
 * entity picking, general selection, plane input and value prompts. Install puts the one instance
 * behind ZVPartDocInput, and a request that reaches it goes straight on to a service. The
 * overrides keep no state and check no argument; they hand the caller's references and pointers
 * through, so results are written directly into the caller's variables and the service's return
 * value goes back unchanged. Only Install and the table of snaps hold logic of their own.
 */
#include "select/ZVSelectInput.h"

#include "app/commands/ZVDimAnim.h"
#include "app/commands/ZVTextAnim.h"
#include "app/frame/ZVMainFrameCore.h"

#include "select/ZVPlaneInput.h"

#include "select/ZVAttribCommands.h"
#include "select/ZVCuttingPlaneLineDrags.h"

#include "select/ZVGenSel.h"
#include "select/ZVSolidPicks.h"

#include "select/ZVEntInput.h"
#include "select/ZVPick.h"
#include "select/ZVPosInput.h"
#include "select/ZVPrompts.h"
#include "select/ZVSelectMoves.h"
#include "select/ZVSmartCur.h"

namespace {
// The snaps behind the frame's snap buttons, in button order.
struct SnapPair {
    // Plain function pointers, so a row can hold static functions of ZVSmartCur but not methods
    // that need an object. The state is asked for at each call and not cached, so the answer also
    // reflects a snap switched elsewhere, as by ZVSelectMacroInput::SetSelectionSetting.
    bool (*isOn)();
    void (*enable)(bool);
};
// The position in the table is the button's index: 0 reaches EnablePos, 4 EnablePnt and 7
// EnableX3d. Reordering the rows would make a button switch another snap, and both functions of a
// row must belong to the same snap, or the button would report one and switch another.
constexpr SnapPair kSnapButtons[] = {
    {&ZVSmartCur::IsPosEnabled, &ZVSmartCur::EnablePos}, {&ZVSmartCur::IsCtrEnabled, &ZVSmartCur::EnableCtr},
    {&ZVSmartCur::IsEndEnabled, &ZVSmartCur::EnableEnd}, {&ZVSmartCur::IsMidEnabled, &ZVSmartCur::EnableMid},
    {&ZVSmartCur::IsPntEnabled, &ZVSmartCur::EnablePnt}, {&ZVSmartCur::IsQuadEnabled, &ZVSmartCur::EnableQuad},
    {&ZVSmartCur::IsX2dEnabled, &ZVSmartCur::EnableX2d}, {&ZVSmartCur::IsX3dEnabled, &ZVSmartCur::EnableX3d}};
}  // namespace

// The local static is built on the first call and lives until the program ends, so the pointer
// registered below stays valid. The two lambdas of the snap switch capture nothing and use the
// constant table, so they still work after Install has returned.
void ZVSelectInput::Install() {
    static ZVSelectInput input;
    ZVMainFrameCore::SetSnapSwitch(
        {[](int index) { return index >= 0 && index < 8 && kSnapButtons[index].isOn(); },
         [](int index, bool on) {
             // The bound is the number of rows: 7 is the last index that switches a snap, while -1
             // and 8 do nothing here and read as off in the lambda above. A new row needs both
             // bounds raised.
             if (index >= 0 && index < 8) kSnapButtons[index].enable(on);
         }});
    // Stands before the early return, so it runs on each call of Install, not just the first, and
    // has to bear being repeated.
    ZVAttribCommands::Install();  // the commands on picked and selected entities, and SETATTR
    // Once this instance is registered, a further call ends here, so the cursor and the drags are
    // not set up twice. If another input has been registered in between, the test fails and all
    // the steps below run again.
    if (ZVPartDocInput::Get() == &input) return;
    ZVSmartCur::Init();
    ZVSelectMoves::Install();
    ZVCuttingPlaneLineDrags::Install();
    ZVSectionViewDrag::Install();
    ZVTextAnim::Install();  // the drag of texts and their leaders
    ZVCirDimAnim::Install();  // the drag of dimensions' texts
    // Comes last, so the cursor and the drags are set up before requests can reach this instance
    // through ZVPartDocInput. It also makes the test above succeed on the next call.
    ZVPartDocInput::Set(&input);
}

// The type of the result, g_ptr<ZVLocation> here and ZVCoord in the next method, selects the
// matching overload of ZVPosInput::GetPos. A parameter added to one has to be added to the other
// as well if both are to offer it.
Events ZVSelectInput::GetPos(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc,
                             const char* name, ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints,
                             int rbValue, ZVPartView** view, unsigned long mask, const char* menu, bool smart) {
    return ZVPosInput::GetPos(doc, prompt, method, loc, name, anim, rbType, rbPoints, rbValue, view, mask, menu,
                              smart);
}

Events ZVSelectInput::GetPos(ZVPartDoc& doc, const char* prompt, int& method, ZVCoord& point, const char* name,
                             ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue,
                             ZVPartView** view, unsigned long mask, const char* menu, bool smart) {
    return ZVPosInput::GetPos(doc, prompt, method, point, name, anim, rbType, rbPoints, rbValue, view, mask, menu,
                              smart);
}

// The order differs from GetPos: view comes before smart, and anim is last.
Events ZVSelectInput::GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, g_ptr<ZVLocation>& loc,
                                   ZVPartView** view, bool smart, ZVAnim* anim) {
    return ZVPosInput::GetPosMethod(doc, prompt, method, loc, view, smart, anim);
}

Events ZVSelectInput::GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, ZVCoord& point,
                                   ZVPartView** view, bool smart, ZVAnim* anim) {
    return ZVPosInput::GetPosMethod(doc, prompt, method, point, view, smart, anim);
}

// name and refName are neighbours of the same type, so exchanging them would still compile; keep
// their order in step with ZVPosInput.
Events ZVSelectInput::GetPosDetail(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc,
                                   const char* name, const char* refName, ZVAnim* anim) {
    return ZVPosInput::GetPosDetail(doc, prompt, method, loc, name, refName, anim);
}

Events ZVSelectInput::GetPosAssociated(ZVPartDoc& doc, const char* prompt, g_ptr<ZVLocation>& loc, bool more,
                                       const char* name, ZVAnim* anim) {
    return ZVPosInput::GetPosAssociated(doc, prompt, loc, more, name, anim);
}

Events ZVSelectInput::GetOneEntity(ZVPartDoc& doc, const char* prompt, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                                   unsigned long flags, int* segment, double* parameter, ZVPartView** view,
                                   ZVCoord* pickPoint, const char* name, ZVAnim* anim, std::string* editValue,
                                   zv_ptr_set<ZVEntity>* taken, const char* menu, unsigned long mask) {
    return ZVEntInput::GetOneEntity(doc, prompt, entity, inst, flags, segment, parameter, view, pickPoint, name,
                                    anim, editValue, taken, menu, mask);
}

Events ZVSelectInput::GetTwoEntities(ZVPartDoc& doc, bool oneClick, const char* prompt, const char* prompt1,
                                     const char* prompt2, zv_ptr<ZVEntity>& entity1, ZVDrawInst*& inst1,
                                     zv_ptr<ZVEntity>& entity2, ZVDrawInst*& inst2, unsigned long flags,
                                     int* segment1, double* parameter1, int* segment2, double* parameter2,
                                     ZVPartView** view, ZVCoord* pickPoint, const char* name1, const char* name2,
                                     ZVAnim* anim) {
    // The two picks are told apart only by position in this list. Exchanging a 1 with its 2, say
    // segment1 with segment2, would compile and give the caller the values of the wrong entity.
    return ZVEntInput::GetTwoEntities(doc, oneClick, prompt, prompt1, prompt2, entity1, inst1, entity2, inst2, flags,
                                      segment1, parameter1, segment2, parameter2, view, pickPoint, name1, name2,
                                      anim);
}

Events ZVSelectInput::GetPolygon(ZVPartDoc& doc, const char* prompt, std::vector<ZVCoord>& points,
                                 ZVPartView** view) {
    return ZVEntInput::GetPolygon(doc, prompt, points, view);
}

// mask and highlighted are both integers of different width, so swapping them would convert
// silently instead of failing to build.
Events ZVSelectInput::GetWindow(ZVPartDoc& doc, const char* prompt1, const char* prompt2, const char* menu,
                                unsigned long mask, int highlighted, std::vector<ZVCoord>& corners,
                                ZVPartView** view) {
    return ZVEntInput::GetWindow(doc, prompt1, prompt2, menu, mask, highlighted, corners, view);
}

Events ZVSelectInput::HatchSelection(ZVPartDoc& doc, zv_ptr_set<ZVEntity>& border) {
    return ZVEntInput::HatchSelection(doc, border);
}

int ZVSelectInput::FindEnt(ZVPartDoc& doc, ZVPartView* view, const ZVCoord& point, zv_ptr<ZVEntity>& entity,
                           ZVDrawInst*& inst, unsigned long flags, int* segment, double* parameter,
                           zv_ptr_set<ZVEntity>* exclude) {
    // The leading :: is needed: inside the class the plain name finds this method first, which
    // takes the same arguments and would call itself without end.
    return ::FindEnt(doc, view, point, entity, inst, flags, segment, parameter, exclude);
}

// ---- general selection and the questions
Events ZVSelectInput::GenSel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& result, unsigned long flags,
                             unsigned long buttons, weak_ptr_set<ZVLevel>* drawInstLevels) {
    // flags and buttons are both unsigned long, so the compiler cannot notice if they change
    // places.
    return ZVGenSel::GenSel(doc, prompt, result, flags, buttons, drawInstLevels);
}

Events ZVSelectInput::GenSelMethod(ZVPartDoc& doc, const char* prompt, int method, zv_ptr_set<ZVEntity>& result,
                                   unsigned long flags, weak_ptr_set<ZVLevel>* drawInstLevels) {
    return ZVGenSel::GenSelMethod(doc, prompt, method, result, flags, drawInstLevels);
}

// method and mode are neighbouring ints; their order has to match that of ZVGenSel::SelMethod.
int ZVSelectInput::SelMethod(ZVPartDoc& doc, int method, int mode, ZVPartView* view, zv_ptr_set<ZVEntity>& result,
                             const std::vector<ZVCoord>* points, unsigned long flags, weak_ptr_set<ZVLevel>* levels) {
    return ZVGenSel::SelMethod(doc, method, mode, view, result, points, flags, levels);
}

Events ZVSelectInput::QuickChain(ZVPartDoc& doc, const zv_ptr<ZVEntity>& start, bool fromEnd,
                                 zv_ptr_set<ZVEntity>& result, unsigned long flags) {
    return ZVGenSel::QuickChain(doc, start, fromEnd, result, flags);
}

Events ZVSelectInput::SelLevels(ZVPartDoc& doc, const char* prompt, smart_ptr_set<ZVLevel>& levels, bool create,
                                bool single, const char* menu) {
    return ZVGenSel::SelLevels(doc, prompt, levels, create, single, menu);
}

Events ZVSelectInput::SelPartView(const ZVPartDoc& doc, const char* prompt, ZVPartView*& view, bool useActive,
                                  bool allowAll, int* index) {
    return ZVGenSel::SelPartView(doc, prompt, view, useActive, allowAll, index);
}

// The three SelectSide methods differ in how the side is described: a plane matrix, one pair of
// points, or lists of points. The argument types alone choose the ZVGenSel overload.
Events ZVSelectInput::SelectSide(ZVPartDoc& doc, const char* prompt, const ZVMatrix& plane, bool& positive,
                                 bool showPlane) {
    return ZVGenSel::SelectSide(doc, prompt, plane, positive, showPlane);
}

Events ZVSelectInput::SelectSide(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& toward,
                                 bool& positive, bool showPlane) {
    return ZVGenSel::SelectSide(doc, prompt, origin, toward, positive, showPlane);
}

Events ZVSelectInput::SelectSide(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                                 const std::vector<ZVCoord>& towards, bool& answer) {
    return ZVGenSel::SelectSide(doc, prompt, origins, towards, answer);
}

Events ZVSelectInput::SelectVector(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& end1,
                                   const ZVCoord& end2, bool& first) {
    return ZVGenSel::SelectVector(doc, prompt, origin, end1, end2, first);
}

Events ZVSelectInput::SelectVectors(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                                    const std::vector<ZVCoord>& ends, int& index) {
    return ZVGenSel::SelectVectors(doc, prompt, origins, ends, index);
}

Events ZVSelectInput::SelectPlanarSolidFaceAndGetMatrix(ZVPartDoc& doc, ZVMatrix& matrix) {
    // Qualified with :: for the same reason as in FindEnt: the unqualified name would be this
    // method again.
    return ::SelectPlanarSolidFaceAndGetMatrix(doc, matrix);
}

Events ZVSelectInput::DefinePlane(ZVPartDoc& doc, g_ptr<ZVPlane>& plane, const char* prompt, const char* menu,
                                  unsigned long buttons, std::string* text) {
    return ZVPlaneInput::DefinePlane(doc, plane, prompt, menu, buttons, text);
}

Events ZVSelectInput::DefineDirection(ZVPartDoc& doc, ZVCoord& direction, bool normalise, const char* prompt) {
    return ZVPlaneInput::DefineDirection(doc, direction, normalise, prompt);
}

// The prompt needs no part, so doc is left unnamed; it stays in the signature because the
// interface passes it.
Events ZVSelectInput::GetDouble(ZVPartDoc& /*doc*/, const char* prompt, double& value, const char* name,
                                unsigned long mask) {
    // The double reference selects the GetInput overload for numbers, the one
    // ZVSelectMacroInput::GetDouble also reaches. That caller passes an empty string where this
    // one passes a null pointer.
    return ZVPrompts::GetInput(prompt, value, name, mask, nullptr, 0);
}
