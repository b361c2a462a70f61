// ZVPartDoc: the general selection and the questions, handed to the implementation the selection
// layer registers (ZVPartDocInput). Without one, or where it provides nothing, every call answers
// 29: nothing was asked.
#include "entities/document/ZVPartDocInput.h"

#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"

namespace {
// Passes the selections and questions asked of the document to one registered implementation,
// fetched through ZVPartDocInput::Get() at the moment of the call. The base class answers 29 to
// each request, and the document's members give the same answer when nothing is registered, so a
// caller sees one result for both cases. GenSel, GenSelMethod and SelMethod come in pairs: the
// smart_ptr_set form calls the zv_ptr_set form and copies the direct entities over. When nothing
// was asked, output arguments stay as they came, except that the smart_ptr_set forms have already
// cleared theirs.
constexpr Events kNoInput = static_cast<Events>(29);
// Added to the caller's flags by the smart_ptr_set overloads, whose result can carry nothing but
// entity pointers.
constexpr unsigned long kNoReferences = 0x0004;

// The direct entities of a selection into a set of plain pointers (the caller's set is emptied).
void CopyDirect(const zv_ptr_set<ZVEntity>& from, smart_ptr_set<ZVEntity>& to) {
    // This loop only inserts. The emptying is done by the overloads before they ask, so a new
    // caller has to clear its set as well.
    for (auto it = from.begin(); it != from.end(); ++it) {
        // An element without a direct entity yields null and is left out, so the copy can be
        // smaller than the selection it came from.
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) to.insert(e);
    }
}
}  // namespace

// ---- the interface's defaults: nothing provided
Events ZVPartDocInput::GetDouble(ZVPartDoc&, const char*, double&, const char*, unsigned long) {
    return kNoInput;
}
// The result set is not touched here, so entities already in it survive an unanswered request; the
// return value has to be tested before the set is read.
Events ZVPartDocInput::GenSel(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long, unsigned long,
                              weak_ptr_set<ZVLevel>*) {
    return kNoInput;
}
Events ZVPartDocInput::GenSelMethod(ZVPartDoc&, const char*, int, zv_ptr_set<ZVEntity>&, unsigned long,
                                    weak_ptr_set<ZVLevel>*) {
    return kNoInput;
}
// This request reports a plain int rather than Events, so the same code 29 is written out as a
// number here and in ZVPartDoc::SelMethod.
int ZVPartDocInput::SelMethod(ZVPartDoc&, int, int, ZVPartView*, zv_ptr_set<ZVEntity>&,
                              const std::vector<ZVCoord>*, unsigned long, weak_ptr_set<ZVLevel>*) {
    return 29;
}
Events ZVPartDocInput::QuickChain(ZVPartDoc&, const zv_ptr<ZVEntity>&, bool, zv_ptr_set<ZVEntity>&,
                                  unsigned long) {
    return kNoInput;
}
Events ZVPartDocInput::SelLevels(ZVPartDoc&, const char*, smart_ptr_set<ZVLevel>&, bool, bool, const char*) {
    return kNoInput;
}
// Takes the document as const because ZVPartDoc::SelPartView is itself a const member and passes
// *this.
Events ZVPartDocInput::SelPartView(const ZVPartDoc&, const char*, ZVPartView*&, bool, bool, int*) {
    return kNoInput;
}
Events ZVPartDocInput::SelectSide(ZVPartDoc&, const char*, const ZVMatrix&, bool&, bool) {
    return kNoInput;
}
Events ZVPartDocInput::SelectSide(ZVPartDoc&, const char*, const ZVCoord&, const ZVCoord&, bool&, bool) {
    return kNoInput;
}
Events ZVPartDocInput::SelectSide(ZVPartDoc&, const char*, const std::vector<ZVCoord>&,
                                  const std::vector<ZVCoord>&, bool&) {
    return kNoInput;
}
Events ZVPartDocInput::SelectVector(ZVPartDoc&, const char*, const ZVCoord&, const ZVCoord&, const ZVCoord&,
                                    bool&) {
    return kNoInput;
}
Events ZVPartDocInput::SelectVectors(ZVPartDoc&, const char*, const std::vector<ZVCoord>&,
                                     const std::vector<ZVCoord>&, int&) {
    return kNoInput;
}
Events ZVPartDocInput::SelectPlanarSolidFaceAndGetMatrix(ZVPartDoc&, ZVMatrix&) {
    return kNoInput;
}

// ---- the document's members
Events ZVPartDoc::GenSel(const char* prompt, zv_ptr_set<ZVEntity>& result, unsigned long flags,
                         unsigned long buttons, weak_ptr_set<ZVLevel>* drawInstLevels) {
    // The registration is looked up on each call and not kept, so an implementation registered or
    // withdrawn between two calls takes effect at the next one.
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GenSel(*this, prompt, result, flags, buttons, drawInstLevels) : kNoInput;
}

// The type of the local set picks the other overload, so this does not call itself. The caller's
// set is cleared first and is therefore empty after an answer of 29.
Events ZVPartDoc::GenSel(const char* prompt, smart_ptr_set<ZVEntity>& result, unsigned long flags,
                         unsigned long buttons, weak_ptr_set<ZVLevel>* drawInstLevels) {
    result.clear();
    zv_ptr_set<ZVEntity> found;
    // The flag is or-ed in, which keeps the caller's other bits: flags 0x0001 go on as 0x0005, and
    // flags that already hold 0x0004 are unchanged.
    const Events e = GenSel(prompt, found, flags | kNoReferences, buttons, drawInstLevels);
    // The copy is made whatever the event was, so anything the implementation had collected before
    // the prompt ended reaches the caller along with that event.
    CopyDirect(found, result);
    return e;
}

Events ZVPartDoc::GenSelMethod(const char* prompt, int method, zv_ptr_set<ZVEntity>& result,
                               unsigned long flags, weak_ptr_set<ZVLevel>* drawInstLevels) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->GenSelMethod(*this, prompt, method, result, flags, drawInstLevels) : kNoInput;
}

// Works as the smart_ptr_set form of GenSel does, with the method number passed on unchanged.
Events ZVPartDoc::GenSelMethod(const char* prompt, int method, smart_ptr_set<ZVEntity>& result,
                               unsigned long flags, weak_ptr_set<ZVLevel>* drawInstLevels) {
    result.clear();
    zv_ptr_set<ZVEntity> found;
    const Events e = GenSelMethod(prompt, method, found, flags | kNoReferences, drawInstLevels);
    CopyDirect(found, result);
    return e;
}

// The view and the points are handed on as pointers without a test, so an implementation has to
// cope with null if its callers pass it.
int ZVPartDoc::SelMethod(int method, int mode, ZVPartView* view, zv_ptr_set<ZVEntity>& result,
                         const std::vector<ZVCoord>* points, unsigned long flags,
                         weak_ptr_set<ZVLevel>* levels) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->SelMethod(*this, method, mode, view, result, points, flags, levels) : 29;
}

int ZVPartDoc::SelMethod(int method, int mode, ZVPartView* view, smart_ptr_set<ZVEntity>& result,
                         const std::vector<ZVCoord>* points, unsigned long flags,
                         weak_ptr_set<ZVLevel>* levels) {
    result.clear();
    zv_ptr_set<ZVEntity> found;
    // The int goes back exactly as the implementation gave it; the copy that follows does not
    // depend on it.
    const int r = SelMethod(method, mode, view, found, points, flags | kNoReferences, levels);
    CopyDirect(found, result);
    return r;
}

Events ZVPartDoc::QuickChain(const zv_ptr<ZVEntity>& start, bool fromEnd, zv_ptr_set<ZVEntity>& result,
                             unsigned long flags) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->QuickChain(*this, start, fromEnd, result, flags) : kNoInput;
}

// Unlike the entity selections, this fills the caller's smart_ptr_set directly. Nothing is cleared
// here, so levels already in the set are visible to the implementation.
Events ZVPartDoc::SelLevels(const char* prompt, smart_ptr_set<ZVLevel>& levels, bool create, bool single,
                            const char* menu) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->SelLevels(*this, prompt, levels, create, single, menu) : kNoInput;
}

// The view is a reference to the caller's pointer, which keeps its old value when nothing was
// asked.
Events ZVPartDoc::SelPartView(const char* prompt, ZVPartView*& view, bool useActive, bool allowAll,
                              int* index) const {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->SelPartView(*this, prompt, view, useActive, allowAll, index) : kNoInput;
}

// The answer comes back through the bool, which keeps its earlier value on 29; a caller must check
// the event before acting on the side.
Events ZVPartDoc::SelectSide(const char* prompt, const ZVMatrix& plane, bool& positive, bool showPlane) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->SelectSide(*this, prompt, plane, positive, showPlane) : kNoInput;
}

Events ZVPartDoc::SelectSide(const char* prompt, const ZVCoord& origin, const ZVCoord& toward, bool& positive,
                             bool showPlane) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->SelectSide(*this, prompt, origin, toward, positive, showPlane) : kNoInput;
}

Events ZVPartDoc::SelectSide(const char* prompt, const std::vector<ZVCoord>& origins,
                             const std::vector<ZVCoord>& towards, bool& answer) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->SelectSide(*this, prompt, origins, towards, answer) : kNoInput;
}

Events ZVPartDoc::SelectVector(const char* prompt, const ZVCoord& origin, const ZVCoord& end1,
                               const ZVCoord& end2, bool& first) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->SelectVector(*this, prompt, origin, end1, end2, first) : kNoInput;
}

// The index is written only by the implementation, so it still holds the caller's value after 29.
Events ZVPartDoc::SelectVectors(const char* prompt, const std::vector<ZVCoord>& origins,
                                const std::vector<ZVCoord>& ends, int& index) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->SelectVectors(*this, prompt, origins, ends, index) : kNoInput;
}

Events ZVPartDoc::SelectPlanarSolidFaceAndGetMatrix(ZVMatrix& matrix) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->SelectPlanarSolidFaceAndGetMatrix(*this, matrix) : kNoInput;
}
