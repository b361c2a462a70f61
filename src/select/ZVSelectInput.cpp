#include "select/ZVSelectInput.h"

#include "select/ZVEntInput.h"
#include "select/ZVPick.h"
#include "select/ZVPosInput.h"
#include "select/ZVSelectMoves.h"
#include "select/ZVSmartCur.h"

void ZVSelectInput::Install() {
    static ZVSelectInput input;
    if (ZVPartDocInput::Get() == &input) return;
    ZVSmartCur::Init();
    ZVSelectMoves::Install();
    ZVPartDocInput::Set(&input);
}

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

Events ZVSelectInput::GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, g_ptr<ZVLocation>& loc,
                                   ZVPartView** view, bool smart, ZVAnim* anim) {
    return ZVPosInput::GetPosMethod(doc, prompt, method, loc, view, smart, anim);
}

Events ZVSelectInput::GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, ZVCoord& point,
                                   ZVPartView** view, bool smart, ZVAnim* anim) {
    return ZVPosInput::GetPosMethod(doc, prompt, method, point, view, smart, anim);
}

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
    return ZVEntInput::GetTwoEntities(doc, oneClick, prompt, prompt1, prompt2, entity1, inst1, entity2, inst2, flags,
                                      segment1, parameter1, segment2, parameter2, view, pickPoint, name1, name2,
                                      anim);
}

Events ZVSelectInput::GetPolygon(ZVPartDoc& doc, const char* prompt, std::vector<ZVCoord>& points,
                                 ZVPartView** view) {
    return ZVEntInput::GetPolygon(doc, prompt, points, view);
}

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
    return ::FindEnt(doc, view, point, entity, inst, flags, segment, parameter, exclude);
}
