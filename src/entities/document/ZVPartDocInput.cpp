// ZVPartDoc: the interactive input, handed to the implementation the selection layer registers.
#include "entities/document/ZVPartDocInput.h"

#include "entities/document/ZVPartDoc.h"
#include "platform/objstore/g_ptr_base.h"

namespace {
// What every prompt answers when no input is registered: nothing was asked (29).
constexpr Events kNoInput = static_cast<Events>(29);
}  // namespace

// Looks the input up on each call, since Set can replace or clear it between two prompts, and
// passes every argument on in the same order behind *this. With none registered, method, loc and
// view keep the values the caller gave them, so the returned event must be checked before they are
// read.
Events ZVPartDoc::GetPos(const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name, ZVAnim* anim,
                         int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue, ZVPartView** view,
                         unsigned long mask, const char* menu, bool smart) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetPos(*this, prompt, method, loc, name, anim, rbType, rbPoints, rbValue, view, mask, menu, smart)
              : kNoInput;
}

// The type of the third argument alone chooses between the two forms: a ZVCoord here reaches the
// ZVCoord overload of the interface, a g_ptr<ZVLocation> the other one.
Events ZVPartDoc::GetPos(const char* prompt, int& method, ZVCoord& point, const char* name, ZVAnim* anim,
                         int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue, ZVPartView** view,
                         unsigned long mask, const char* menu, bool smart) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetPos(*this, prompt, method, point, name, anim, rbType, rbPoints, rbValue, view, mask, menu,
                           smart)
              : kNoInput;
}

// Here method is passed by value: the caller fixes it and gets no changed method back, unlike in
// GetPos, where it is a reference.
Events ZVPartDoc::GetPosMethod(const char* prompt, int method, g_ptr<ZVLocation>& loc, ZVPartView** view,
                               bool smart, ZVAnim* anim) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetPosMethod(*this, prompt, method, loc, view, smart, anim) : kNoInput;
}

// The ZVCoord form of the call above, with the same fixed method and the same fallback.
Events ZVPartDoc::GetPosMethod(const char* prompt, int method, ZVCoord& point, ZVPartView** view, bool smart,
                               ZVAnim* anim) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetPosMethod(*this, prompt, method, point, view, smart, anim) : kNoInput;
}

// method is a reference again, so the implementation can change it for the caller. There is no
// view argument, so the view is not reported through this call.
Events ZVPartDoc::GetPosDetail(const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name,
                               const char* refName, ZVAnim* anim) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetPosDetail(*this, prompt, method, loc, name, refName, anim) : kNoInput;
}

// Takes no method at all; more is handed on as given and has no effect when no input is
// registered.
Events ZVPartDoc::GetPosAssociated(const char* prompt, g_ptr<ZVLocation>& loc, bool more, const char* name,
                                   ZVAnim* anim) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetPosAssociated(*this, prompt, loc, more, name, anim) : kNoInput;
}

// Several neighbouring arguments share a type, such as name and menu among the strings and flags
// and mask among the numbers. The compiler would not notice two of them swapped, so the order here
// must follow the interface exactly.
Events ZVPartDoc::GetOneEntity(const char* prompt, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, unsigned long flags,
                               int* segment, double* parameter, ZVPartView** view, ZVCoord* pickPoint,
                               const char* name, ZVAnim* anim, std::string* editValue, zv_ptr_set<ZVEntity>* taken,
                               const char* menu, unsigned long mask) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetOneEntity(*this, prompt, entity, inst, flags, segment, parameter, view, pickPoint, name, anim,
                                 editValue, taken, menu, mask)
              : kNoInput;
}

// The three prompts come first, then entity and instance for each pick, then segment and parameter
// for each pick. As both picks use the same types, exchanging 1 and 2 in the forwarded call would
// compile and silently swap the answers.
Events ZVPartDoc::GetTwoEntities(bool oneClick, const char* prompt, const char* prompt1, const char* prompt2,
                                 zv_ptr<ZVEntity>& entity1, ZVDrawInst*& inst1, zv_ptr<ZVEntity>& entity2,
                                 ZVDrawInst*& inst2, unsigned long flags, int* segment1, double* parameter1,
                                 int* segment2, double* parameter2, ZVPartView** view, ZVCoord* pickPoint,
                                 const char* name1, const char* name2, ZVAnim* anim) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetTwoEntities(*this, oneClick, prompt, prompt1, prompt2, entity1, inst1, entity2, inst2, flags,
                                   segment1, parameter1, segment2, parameter2, view, pickPoint, name1, name2, anim)
              : kNoInput;
}

// Without an input, points is neither filled nor cleared, so a vector used before keeps its old
// contents.
Events ZVPartDoc::GetPolygon(const char* prompt, std::vector<ZVCoord>& points, ZVPartView** view) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetPolygon(*this, prompt, points, view) : kNoInput;
}

// corners follows the same rule as points in GetPolygon: it is meaningful only after the event has
// been checked.
Events ZVPartDoc::GetWindow(const char* prompt1, const char* prompt2, const char* menu, unsigned long mask,
                            int highlighted, std::vector<ZVCoord>& corners, ZVPartView** view) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GetWindow(*this, prompt1, prompt2, menu, mask, highlighted, corners, view) : kNoInput;
}

// border is passed by reference and stays as it was when nothing was asked.
Events ZVPartDoc::HatchSelection(zv_ptr_set<ZVEntity>& border) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->HatchSelection(*this, border) : kNoInput;
}

// Returns a plain status, not an Events value, so its fallback is chosen apart from kNoInput.
int ZVPartDoc::FindEnt(ZVPartView* view, const ZVCoord& point, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                       unsigned long flags, int* segment, double* parameter, zv_ptr_set<ZVEntity>* exclude) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    // With no input registered, a given view answers 33 and a null view 54. With one registered, a
    // null view is passed on, and the implementation has to answer for it.
    if (!in) return view ? 33 : 54;
    return in->FindEnt(*this, view, point, entity, inst, flags, segment, parameter, exclude);
}
