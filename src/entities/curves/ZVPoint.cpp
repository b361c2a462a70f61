/*
 * Keeps a point's position solely in its entity matrix and answers the curve queries from there.
 * Queries that need a world position map the local origin through ToWorld, while the marker and
 * the macro text take the offset of the entity's own matrix. Since nothing else stores the
 * position, XForm moves the point by building a new matrix. Segment 1 with parameter 0 is what the
 * snapping queries report.
 */
#include "entities/curves/ZVPoint.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "display/ZVDisplayInsert.h"
#include "entities/structure/ZVLevel.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/object/detail/ZVModellerReport.h"
#include "modeller/geometry/ZVModellerWires.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {
// Lets a constructor turn a position into a matrix inside its initializer list, where the base
// needs it.
ZVMatrix TranslationTo(const ZVCoord& p) {
    ZVMatrix m;
    m.Translate(p);
    return m;
}
}  // namespace

ZVPoint::ZVPoint() = default;

ZVPoint::ZVPoint(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& position)
    : zv_stored(parent, attrib, TranslationTo(position)) {}

ZVPoint::ZVPoint(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m) : zv_stored(parent, attrib, m) {}

ZVPoint::ZVPoint(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m)
    : zv_stored(attrib, id, m, nullptr) {}

// The local origin is (0,0,0), so whatever ToWorld applies is the whole position.
ZVCoord ZVPoint::GetWorldCoord() const {
    ZVCoord p(0, 0, 0);
    ToWorld(p);
    return p;
}

void ZVPoint::OnUpdate() {
    RedrawMovedGeometry();
    ZVEntity::OnUpdate();
}

int ZVPoint::AddToHDB(bool ref) { return AddGeometryToParent(ref); }

long ZVPoint::AddToHDB() const { return HC_KInsert_Marker(GetMatrix().GetOffset()); }

long ZVPoint::AddToHDB(int, double, int, double) const { return AddToHDB(); }

std::string ZVPoint::GetTypeString() const { return ZVWinApp::LoadString(301); }

// Mode 0 does not go through the base at all; the other modes, and a null file, are left to it
// entirely.
int ZVPoint::Export(ZVStdioFile* file, unsigned char flag, int option) {
    if (flag != 0 || !file) return ZVEntity::Export(file, flag, option);
    const ZVCoord p = GetMatrix().GetOffset();
    const ZVLevel* level = GetLevel();
    auto i = [](int v) { return std::to_string(v); };
    file->WriteString("POINT " + FormatMacroNumber(p.x(), 0) + ", " + FormatMacroNumber(p.y(), 0) + ", " +
                      FormatMacroNumber(p.z(), 0) + ", 1, " + (level ? level->GetZVMLLevelName() : std::string()) +
                      ", " + i(GetNetColor()) + ", " + i(GetGroup() >> 8) + ", " + i(GetGroup() & 0xFF) + ", " +
                      i(GetNetPen()) + "\n\n");
    return -1;
}

int ZVPoint::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    ++line;
    // Construction-plane display coordinates are the world ones until construction planes display.
    const ZVCoord p = GetWorldCoord();
    AddVerifyValues(text, 588, 548, 10, p, line);
    AddVerifyValues(text, 589, 551, 10, p, line);
    return 0;
}

// The type is ignored, so scaling or shearing moves the point and leaves no scale or shear in its
// matrix. The points before and after are appended to the lists, whichever of them are given.
int ZVPoint::XForm(const ZVMatrix& world, ZVS::XFormType, std::vector<ZVCoord>* points,
                   std::vector<ZVCoord>* points2) {
    ZVCoord p = GetWorldCoord();
    if (points) points->push_back(p);
    world.Multiply(p);
    if (points2) points2->push_back(p);
    // The standard view has to be set before FromWorld, which works relative to the entity's
    // current matrix. With no outer placement, a point at (1,2,3) moved by 5 in x has p = (6,2,3);
    // under the old matrix FromWorld would give (5,0,0) and the old offset would be lost.
    ZVMatrix m;
    m.SetStandardView(1);
    SetMatrix(m);
    FromWorld(p);
    m.TranslateLocal(p);
    SetMatrix(m);
    return 0;
}

// The base may leave no copy, hence the null check. The two lists are cleared on the copy only;
// this point keeps its own.
void ZVPoint::DoCopyEntity(ZVEntity*& copy) {
    ZVEntity::DoCopyEntity(copy);
    if (!copy) return;
    copy->copious_list_clear();
    copy->reference_list_clear();
}

int ZVPoint::LocalEvaluate(bool, bool, int segment, double, ZVCoord* point, ZVCoord* d1, ZVCoord* d2,
                           ZVCoord* d3) const {
    if (segment != 1) return kZVBadSegment;
    for (ZVCoord* c : {point, d1, d2, d3})
        if (c) *c = ZVCoord(0, 0, 0);
    return 0;
}

// The pick has no influence on the position found, only on the distance, which is measured in the
// view. The segment and parameter passed in are overwritten.
int ZVPoint::NearPt(const ZVCoord& pick, bool, ZVCoord& out, int& segment, double& t, double& dist, bool, bool,
                    const ZVMatrix* view, const ZVMatrix* place) const {
    Evaluate(false, false, 1, 0.0, place, &out);
    segment = 1;
    t = 0.0;
    dist = ZVMath::Distance(pick, out, view);
    return 0;
}

// Both ends are the same point, so neither the pick nor the view has anything to choose.
int ZVPoint::EndEnt(const ZVCoord&, const ZVMatrix&, ZVCoord& out, int& segment, double& t,
                    const ZVMatrix* place) const {
    out = GetWorldCoord();
    if (place) place->Multiply(out);
    segment = 1;
    t = 0.0;
    return 0;
}

// The extra placement acts on the world position and must come before the projection. The box has
// no size: both corners are the projected point.
int ZVPoint::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    ZVCoord p = GetWorldCoord();
    if (extra) extra->Multiply(p);
    ZVMath::Project(p, view);
    min = max = p;
    return 0;
}

// Dividing by the plane matrix gives the point in the plane's coordinates, so the sign of z tells
// the side. Within 1e-8 it counts as lying in the plane: a z of 5e-9 reports 0.
int ZVPoint::IntersectPlane(const ZVMatrix& plane, bool, std::vector<ZVCoord>&, std::vector<int>&,
                            std::vector<double>&, int* side) const {
    if (side) *side = ZVMath::CompareToZero((GetWorldCoord() / plane).z(), 1e-8);
    return 65;
}

void ZVPoint::MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs, bool, bool,
                         bool, bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table,
                         bool skip) const {
    if (skip) return;
    auto body = ZVModellerWires::Make({GetWorldCoord()});
    if (!body) {
        ErrorMessage(body.outcome(), ZVModellerOperation::kMakeWire, GetDocument());
        return;
    }
    // The shape is moved into the list first and the attributes are then attached to the list's
    // element, since the local result has given up its value.
    list.push_back(std::move(body).value());
    if (withAttribs) ZVModellerEntityAttribs::AttachAttribAndModToENTITY(*this, inst, list.back());
    if (withLiveRef) ZVModellerEntityAttribs::AttachLiveRefToENTITY(*this, ref, table, list.back());
}
