// ZVPartDoc: conversions between display space, active space and the construction plane.
//
// The in-context chain runs from this part inwards: element 0 lies in this part, the last one
// references the edited part. A point of the edited part therefore reaches this part's world
// through the last element first and element 0 last; the way in is the reverse. Points, vectors,
// matrices and world matrices all take that one order, so that they agree with each other and
// with GetDoc, which names the last element's part as the edited one.
#include "entities/document/ZVPartDoc.h"

#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntity.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/document/references/ZVPartRef.h"

#include <algorithm>
#include <vector>

namespace {

// The chain's references when an edit runs and every one of them is still there; an edit whose
// chain is broken is ended and nothing is returned.
template <class F>
void ForChain(const ZVPartDoc& doc, bool inward, F&& apply) {
    if (!doc.InContextEditing()) return;
    const ZVPartDoc::PartRefChain& chain = doc.GetInContextRefs();
    std::vector<const ZVPartRef*> refs;
    for (const g_ptr<ZVPartRef>& p : chain) refs.push_back(p.get());
    if (refs.empty() || std::find(refs.begin(), refs.end(), nullptr) != refs.end()) {
        doc.EndInContextEdit();
        return;
    }
    if (inward) {
        for (const ZVPartRef* r : refs) apply(*r);
    } else {
        for (auto it = refs.rbegin(); it != refs.rend(); ++it) apply(**it);
    }
}

}  // namespace

void ZVPartDoc::DisplayToActive(ZVCoord& p) const {
    ForChain(*this, true, [&](const ZVPartRef& r) { r.FromWorld(p); });
}

void ZVPartDoc::ActiveToDisplay(ZVCoord& p) const {
    ForChain(*this, false, [&](const ZVPartRef& r) { r.ToWorld(p); });
}

void ZVPartDoc::VectorDisplayToActive(ZVCoord& v) const {
    ForChain(*this, true, [&](const ZVPartRef& r) { r.VectorFromWorld(v); });
}

void ZVPartDoc::VectorActiveToDisplay(ZVCoord& v) const {
    ForChain(*this, false, [&](const ZVPartRef& r) { r.VectorToWorld(v); });
}

void ZVPartDoc::DisplayToActive(ZVMatrix& m) const {
    ForChain(*this, true, [&](const ZVPartRef& r) { r.FromWorld(m); });
}

void ZVPartDoc::ActiveToDisplay(ZVMatrix& m) const {
    ForChain(*this, false, [&](const ZVPartRef& r) { r.ToWorld(m); });
}

// ---- construction plane: the plane matrix is built afresh on each call; a document that cannot
// give one leaves the argument as it is (identity).

namespace {
ZVMatrix PlaneMatrix(const ZVPartDoc& doc, bool withDepth) {
    ZVMatrix m;
    const int rc = withDepth ? doc.GetActiveCPlaneMatrix(m) : doc.GetActiveCPlaneDisplayMatrix(m);
    return rc == 0 ? m : ZVMatrix();
}
}  // namespace

void ZVPartDoc::WorldToCPlane(ZVCoord& p) const { PlaneMatrix(*this, true).Divide(p); }
void ZVPartDoc::WorldToCPlaneDisplay(ZVCoord& p) const { PlaneMatrix(*this, false).Divide(p); }
void ZVPartDoc::VectorWorldToCPlane(ZVCoord& v) const { PlaneMatrix(*this, true).VectorDivide(v); }
void ZVPartDoc::VectorWorldToCPlaneDisplay(ZVCoord& v) const { PlaneMatrix(*this, false).VectorDivide(v); }
void ZVPartDoc::CPlaneToWorld(ZVCoord& p) const { PlaneMatrix(*this, true).Multiply(p); }
void ZVPartDoc::CPlaneDisplayToWorld(ZVCoord& p) const { PlaneMatrix(*this, false).Multiply(p); }
void ZVPartDoc::VectorCPlaneToWorld(ZVCoord& v) const { PlaneMatrix(*this, true).VectorMultiply(v); }
void ZVPartDoc::VectorCPlaneDisplayToWorld(ZVCoord& v) const { PlaneMatrix(*this, false).VectorMultiply(v); }

// The plane lies in active space; a point taken to display space is projected onto the plane as
// it is seen there, so that the projection is the same whichever space the caller works in.
void ZVPartDoc::Handle2D(ZVCoord& p, bool convert) const {
    if (convert) ActiveToDisplay(p);
    if (InLayoutMode()) {
        p.z(0.0);
    } else if (!record_.constant3D) {
        ZVMatrix plane = PlaneMatrix(*this, true);
        if (convert) ActiveToDisplay(plane);
        plane.Divide(p);
        p.z(0.0);
        plane.Multiply(p);
    }
    if (convert) DisplayToActive(p);
}

int ZVPartDoc::BuildWorldMatrix(const zv_ptr<ZVEntity>& e, const ZVDrawInst* inst, ZVMatrix& m) const {
    m = ZVMatrix();
    if (const ZVEntity* entity = e.get()) entity->ToWorld(m);
    (void)ZVMathEntity::BuildWorldMatrix(e, inst, m);
    ActiveToDisplay(m);
    return 0;
}

void ZVPartDoc::UnitConversion(double& value, unsigned char units, double customScale, bool inContext) const {
    const ZVDatabase* db = GetDoc(inContext)->GetDatabase();
    ZVMath::UnitConversion(value, units, db->GetUnits(), customScale, db->GetUnitScale());
}
