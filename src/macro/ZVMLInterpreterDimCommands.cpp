// ZVMLInterpreter's run: the forms the dimension commands record, which name the picked locations
// instead of fixed points (LINDIM, BASEDIM and ADDBASEDIM with location handles), HCOPY, and
// GetAxisAngle. Each dimension takes copies of the locations it is given, so that one location
// variable can serve the next dimension of a chain as well.
//
// The level marker: the trailing ", , , 9" of a recorded statement reads as the export forms' "9,
// level": the first given field from the statement's last positional field on must hold exactly 9,
// and the field after it names the level (none: the active level).
//
// Every field is read and checked before anything is made, so a refused statement leaves the part
// as it was.
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVAngularSector.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVDiametralLoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

constexpr int kMarker = 9;

ZVLocation* CopyOf(ZVLocation* loc) {
    if (!loc || !loc->molecule()) return nullptr;
    const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
    return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
}

}  // namespace

std::size_t ZVMLInterpreter::Run::LevelMarker(std::size_t from) {
    for (std::size_t k = from; k < args_.size(); ++k) {
        if (!Given(k)) continue;
        if (args_[k].kind == ZVMLExpressionEngine::Argument::Kind::String || Number(k) != kMarker)
            Fail(Which(k) + ": the level marker 9 expected");
        return k;
    }
    return args_.size();
}

ZVLocation* ZVMLInterpreter::Run::LocationArg(std::size_t i) {
    if (!Given(i)) Fail(Which(i) + ": a location handle is missing");
    auto* loc = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(i, "an HLOCATION")->GetLocation());
    if (!loc) Fail(Which(i) + ": " + args_[i].text + " refers to no location");
    ZVCoord p;
    if (loc->GetCoord(p) != ZVLocation::Valid) Fail(Which(i) + ": the location has no point");
    if (ZVWinApp::s_nDimAssociativity != 2 && typeid(*loc) == typeid(ZVLocation))
        Fail(Which(i) + ": a fixed point cannot carry a dimension in dimension associativity mode " +
             std::to_string(ZVWinApp::s_nDimAssociativity) + " (mode 2 allows it)");
    return loc;
}

// The text location of a recorded dimension: the handle, or a fixed point at the three
// coordinates after it; none when neither is given.
ZVLocation* ZVMLInterpreter::Run::TextLocationArg(std::size_t handle) {
    const bool point = Given(handle + 1) || Given(handle + 2) || Given(handle + 3);
    if (point) {
        const ZVCoord at(Number(handle + 1), Number(handle + 2), Number(handle + 3));
        return doc_.GetGDoc().create<ZVLocation>(at, nullptr, nullptr);
    }
    if (!Given(handle)) return nullptr;
    auto* loc = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(handle, "an HLOCATION")->GetLocation());
    if (!loc) Fail(Which(handle) + ": " + args_[handle].text + " refers to no location");
    ZVCoord p;
    if (loc->GetCoord(p) != ZVLocation::Valid) Fail(Which(handle) + ": the location has no point");
    return CopyOf(loc);
}

// What the linear and baseline commands share: the placement turned by the angle (degrees) in the
// active construction plane, with its origin at the first location's point, which lies on the
// plane unless the part constructs in 3D.
ZVMatrix ZVMLInterpreter::Run::DimPlacement(double radians, ZVLocation* first, bool& threeD) {
    int value = 0;
    threeD = doc_.Get(0, value, true) == 0 && value == 1 && !doc_.InLayoutMode();
    ZVMatrix m = CPlane();
    m.RotateLocal(0.0, 0.0, radians);
    if (first) {
        ZVCoord p;
        (void)first->GetCoord(p);
        if (!threeD) {
            doc_.WorldToCPlane(p);
            p.z(0.0);
            doc_.CPlaneToWorld(p);
        }
        m.TranslateTo(p);
    }
    return m;
}

// LINDIM angle, type, , text location, [x, y, z], first, second [, , , , 9, level]: a linear
// dimension between the two locations along the axis at the angle (degrees) in the construction
// plane, its text at the text location (or the point), as the linear dimension commands place it.
// Type 1 plain, 2 with the radius symbol, 3 with the diameter symbol; 4 to 6 a radius and 7 to 9 a
// diameter of an arc between locations on it (at 0, at 90 degrees, at a typed or shown angle),
// which hang on the arc's centre.
void ZVMLInterpreter::Run::DoLinDimAt() {
    const double degrees = Number(0);
    const int type = IntOr(1, 1);
    if (type < 1 || type > 9) Fail(Which(1) + ": type 1 to 9 expected");
    if (Given(2)) Fail(Which(2) + ": leave it empty");
    if (Given(9)) Fail(Which(9) + ": a reference line is not read with locations; leave it empty");
    ZVLocation* first = LocationArg(7);
    ZVLocation* second = LocationArg(8);
    const std::size_t marker = LevelMarker(10);
    if (args_.size() > marker + 2) Fail(Which(marker + 2) + ": nothing is read after the level");
    ZVLevel* level = LevelArg(marker + 1);  // none after the marker: the active level
    const bool ofArc = type >= 4;
    const bool radius = type == 2 || (type >= 4 && type <= 6);
    const bool diameter = type == 3 || type >= 7;
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, true, true);
    if (radius) a.modifier = 3;
    if (diameter) a.modifier = 1;
    const auto style = static_cast<unsigned char>(!ofArc ? 0 : radius ? 2 : 1);
    std::string prefix, suffix;
    (void)doc_.Get(36, prefix, true);
    (void)doc_.Get(37, suffix, true);
    const ZVDatabase* db = doc_.GetDatabase();
    const double radians = degrees * ZVMath::DegToRad;
    bool threeD = false;
    ZVMatrix m = DimPlacement(radians, nullptr, threeD);
    if (ofArc) m.Optimize();
    ZVLocation* text = TextLocationArg(3);
    ZVLocation* firstCopy = CopyOf(first);
    ZVLocation* secondCopy = CopyOf(second);
    auto* dim = doc_.GetGDoc().create<ZVLinearDim>(
        nullptr, a, m, prefix.c_str(), suffix.c_str(), nullptr, firstCopy, secondCopy,
        db ? db->GetUnits() : 0, db ? db->GetUnitScale() : 1.0, -radians, nullptr, threeD, style);
    if (ofArc) {
        ZVCoord p1, p2;
        (void)first->GetCoord(p1);
        (void)second->GetCoord(p2);
        ZVCoord anchor = radius ? p1 : (p1 + p2) * 0.5;
        if (!threeD) {
            doc_.WorldToCPlane(anchor);
            anchor.z(0.0);
            doc_.CPlaneToWorld(anchor);
        }
        m.TranslateTo(anchor);
        (void)dim->SetNetMatrix(m, true);
    } else {
        dim->Update(nullptr);
        (void)dim->SetNetMatrix(DimPlacement(radians, first, threeD), true);
    }
    if (text) (void)dim->SetBaseLoc(text);
    PlaceInGroup(dim, level, 0, 0);
}

// LOCATION h, kind, , , , arc, instance, angle, flag, kinds 2 and 3 (4: the arc's centre, without the
// angle and the flag): a location that follows the arc
// (an HENTITY): 2 diametral (flag 1 the point of the circle at the angle, 0 the opposite one), 3
// radial (flag 1 the centre, 0 the point of the circle at the angle). The angle (degrees) is an
// axis direction in the active construction plane, taken into the arc's own plane as the arc
// dimension commands take it.
void ZVMLInterpreter::Run::DoLocationOnArc(std::string_view text, int kind) {
    if (kind == 4) {
        // LOCATION h, 4, , , , arc [, instance]: the arc's centre.
        ReadArgs(text, 6, 7);
        auto* handle = HandleVar<ZVMLLocationVar>(0, "an HLOCATION");
        for (std::size_t k : {2u, 3u, 4u})
            if (Given(k)) Fail(Which(k) + ": a location on an arc takes no point; leave it empty");
        auto* arc = dynamic_cast<ZVArc*>(EntityArg(5).get());
        if (!arc) Fail(Which(5) + ": " + args_[5].text + " refers to no arc");
        ZVDrawInst* instance = InstanceArg(6);
        GiveHandle(handle,
                   doc_.GetGDoc().create<ZVCenterLoc>(zv_ptr<ZVArc>(arc, kPtrStandard), instance, nullptr));
        return;
    }
    ReadArgs(text, 9, 9);
    auto* handle = HandleVar<ZVMLLocationVar>(0, "an HLOCATION");
    for (std::size_t k : {2u, 3u, 4u})
        if (Given(k)) Fail(Which(k) + ": a location on an arc takes no point; leave it empty");
    auto* arc = dynamic_cast<ZVArc*>(EntityArg(5).get());
    if (!arc) Fail(Which(5) + ": " + args_[5].text + " refers to no arc");
    ZVDrawInst* instance = InstanceArg(6);
    const double degrees = Number(7);
    const int flag = Int(8);
    if (flag != 0 && flag != 1) Fail(Which(8) + ": flag 0 or 1 expected");
    ZVMatrix m = CPlane();
    m.RotateLocal(0.0, 0.0, degrees * ZVMath::DegToRad);
    m.Optimize();
    ZVCoord along(1, 0, 0);
    m.VectorMultiply(along);
    arc->VectorFromWorld(along);
    const double at = along.MagnitudeSq() > 0 ? ZVMath::atan3(along.y(), along.x()) : 0.0;
    ZVStore& store = doc_.GetGDoc();
    const zv_ptr<ZVArc> arcPtr(arc, kPtrStandard);
    ZVLocation* loc =
        kind == 2
            ? static_cast<ZVLocation*>(store.create<ZVDiametralLoc>(arcPtr, flag == 1, at, instance, nullptr))
            : store.create<ZVRadialLoc>(arcPtr, flag == 1, at, instance, nullptr);
    GiveHandle(handle, loc);
}

// BASEDIM set, angle, style, , base location, , text location [, x, y, z, 9, level]: a baseline set
// on the base location as the baseline commands place it; its text is left out in style 2.
void ZVMLInterpreter::Run::DoBaseDimAt() {
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    const double degrees = Number(1);
    const int style = Int(2);
    if (style < 0 || style > 3) Fail(Which(2) + ": style 0 to 3 expected");
    if (Given(3)) Fail(Which(3) + ": leave it empty");
    if (Given(5)) Fail(Which(5) + ": a base point is not read with a base location; leave it empty");
    ZVLocation* base = LocationArg(4);
    const std::size_t marker = LevelMarker(10);
    if (args_.size() > marker + 2) Fail(Which(marker + 2) + ": nothing is read after the level");
    ZVLevel* level = LevelArg(marker + 1);  // none after the marker: the active level
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, true, true);
    const ZVDatabase* db = doc_.GetDatabase();
    const double radians = degrees * ZVMath::DegToRad;
    bool threeD = false;
    const ZVMatrix m = DimPlacement(radians, nullptr, threeD);
    ZVLocation* text = style == 2 ? nullptr : TextLocationArg(6);
    auto* set = doc_.GetGDoc().create<ZVBaseLinearDim>(
        nullptr, a, m, nullptr, CopyOf(base), static_cast<unsigned char>(style), db ? db->GetUnits() : 0,
        db ? db->GetUnitScale() : 1.0, -radians, nullptr);
    set->Set3DConstMode(threeD);
    set->Update(nullptr);
    (void)set->SetNetMatrix(DimPlacement(radians, base, threeD), true);
    if (text) (void)set->SetBaseLoc(text);
    PlaceInGroup(set, level, 0, 0);
    handle->SetEntity(zv_ptr<ZVEntity>(set, kPtrStandard));
}

// ADDBASEDIM set, location, , text location [, x, y, z]: a child of the set on the location. Its
// text location is read in styles 0 and 2 only: in the others the set places its children's texts.
void ZVMLInterpreter::Run::DoAddBaseDimAt() {
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    if (Given(2)) Fail(Which(2) + ": leave it empty");
    if (args_.size() > 7) Fail(Which(7) + ": nothing is read after the text location");
    ZVLocation* point = LocationArg(1);
    auto* set = ZVBaseLinearDim::downcast(zv_ptr<ZVEntity>(handle->GetEntity()).get());
    if (!set || set->is_ghost()) Fail(Which(0) + ": " + args_[0].text + " refers to no baseline set");
    // A child names the set it belongs to.
    if (ZVBaseLinearDim* parent = set->GetParentDim()) set = parent;
    const int style = set->GetDimStyle();
    ZVLocation* text = style == 0 || style == 2 ? TextLocationArg(3) : nullptr;
    std::string prefix, suffix;
    (void)doc_.Get(36, prefix, true);
    (void)doc_.Get(37, suffix, true);
    ZVBaseLinearDim* child =
        set->AddDimension(nullptr, prefix.c_str(), suffix.c_str(), CopyOf(point), nullptr);
    if (!child) Fail(std::string(keyword_) + ": the set refused the dimension");
    child->Set3DConstMode(set->Is3DConstMode());
    if (text) {
        child->Update(nullptr);
        (void)child->SetBaseLoc(text);
    }
    last_ = zv_ptr<ZVEntity>(zv_ptr_base(child, 6));
    ZVMLSystemVars::SetLastEntity(last_);
}

// CHAMFDIM type, line, , , text location [, x, y, z, 9, level]: a chamfer dimension of the line
// (an HENTITY), type 0 or 1, as the chamfer commands place it: in the construction plane, or at the
// depth of the line's midpoint when the part constructs in 3D.
void ZVMLInterpreter::Run::DoChamfDimAt() {
    const int type = Int(0);
    if (type != 0 && type != 1) Fail(Which(0) + ": type 0 or 1 expected");
    auto* line = dynamic_cast<ZVLine*>(EntityArg(1).get());
    if (!line) Fail(Which(1) + ": " + args_[1].text + " refers to no line");
    for (std::size_t k : {2u, 3u})
        if (Given(k)) Fail(Which(k) + ": leave it empty");
    const std::size_t marker = LevelMarker(8);
    if (args_.size() > marker + 2) Fail(Which(marker + 2) + ": nothing is read after the level");
    ZVLevel* level = LevelArg(marker + 1);
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, true, true);
    std::string prefix, suffix;
    (void)doc_.Get(36, prefix, true);
    (void)doc_.Get(37, suffix, true);
    int value = 0;
    const bool threeD = doc_.Get(0, value, true) == 0 && value == 1 && !doc_.InLayoutMode();
    ZVCoord mid = (line->GetWorldStart() + line->GetWorldEnd()) * 0.5;
    doc_.WorldToCPlane(mid);
    ZVMatrix m = CPlane();
    m.TranslateLocal(0.0, 0.0, threeD ? mid.z() : 0.0);
    const ZVDatabase* db = doc_.GetDatabase();
    ZVLocation* text = TextLocationArg(4);
    auto* dim = doc_.GetGDoc().create<ZVChamferDim>(
        nullptr, a, m, prefix.c_str(), suffix.c_str(), nullptr, zv_ptr<ZVLine>(line, kPtrStandard),
        static_cast<unsigned char>(type), db ? db->GetUnits() : 0, db ? db->GetUnitScale() : 1.0, nullptr);
    dim->Set3DConstMode(threeD);
    dim->Update(nullptr);
    if (text) (void)dim->SetBaseLoc(text);
    PlaceInGroup(dim, level, 0, 0);
}

// CIRDIM type, , text location, [x, y, z], arc [, , centre location, points, , , 9, level]: a radius
// (type 1), diameter (2) or bent radius (3) dimension of the arc (an HENTITY), as the radius and
// diameter commands place it: in the construction plane when the arc is parallel to it, else in the
// arc's plane. A bent radius reads its elbows from `points` (world x1, y1, x2, y2) after a centre
// location, or its fixed centre and then the elbows (cx, cy, x1, y1, x2, y2) without one; the
// points lie at the depth of the arc's centre.
void ZVMLInterpreter::Run::DoCirDimAt() {
    const int type = Int(0);
    if (type < 1 || type > 3) Fail(Which(0) + ": type 1 (radius), 2 (diameter) or 3 (bent radius) expected");
    auto* arc = dynamic_cast<ZVArc*>(EntityArg(6).get());
    if (!arc) Fail(Which(6) + ": " + args_[6].text + " refers to no arc");
    for (std::size_t k : {1u, 7u})
        if (Given(k)) Fail(Which(k) + ": leave it empty");
    const bool bent = type == 3;
    const double z = arc->GetWorldCenter().z();
    ZVLocation* centre = nullptr;
    ZVCoord fixedCentre, elbow1, elbow2;
    bool fixed = false;
    if (bent) {
        const std::vector<double>& v = Doubles(9);
        for (double x : v)
            if (!std::isfinite(x)) Fail(Which(9) + ": the points must be finite");
        std::size_t at = 0;
        if (Given(8)) {
            centre = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(8, "an HLOCATION")->GetLocation());
            ZVCoord p;
            if (!centre || centre->GetCoord(p) != ZVLocation::Valid)
                Fail(Which(8) + ": the reference centre has no point");
            if (v.size() < 4)
                Fail(Which(9) + ": 4 elbow values expected, the array holds " + std::to_string(v.size()));
        } else {
            if (v.size() < 6)
                Fail(Which(9) + ": 6 centre and elbow values expected, the array holds " +
                     std::to_string(v.size()));
            fixedCentre = ZVCoord(v[0], v[1], z);
            fixed = true;
            at = 2;
        }
        elbow1 = ZVCoord(v[at], v[at + 1], z);
        elbow2 = ZVCoord(v[at + 2], v[at + 3], z);
    } else if (Given(8) || Given(9)) {
        Fail(Which(Given(8) ? 8 : 9) + ": only a bent radius has a reference centre and elbows");
    }
    const std::size_t marker = LevelMarker(10);
    if (args_.size() > marker + 2) Fail(Which(marker + 2) + ": nothing is read after the level");
    ZVLevel* level = LevelArg(marker + 1);
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, true, true);
    std::string prefix, suffix;
    (void)doc_.Get(36, prefix, true);
    (void)doc_.Get(37, suffix, true);
    ZVMatrix m;
    arc->GetNetMatrix(m);
    const ZVMatrix cplane = CPlane();
    ZVCoord na(0, 0, 1), nc(0, 0, 1);
    m.VectorMultiply(na);
    cplane.VectorMultiply(nc);
    const double lengths = na.Magnitude() * nc.Magnitude();
    if (doc_.InLayoutMode() ||
        (lengths > 0 && ZVMath::CompareDoubles(std::fabs(na.Dot(nc)) / lengths, 1.0) == 0))
        m = cplane;
    const ZVDatabase* db = doc_.GetDatabase();
    ZVLocation* text = TextLocationArg(2);
    ZVStore& store = doc_.GetGDoc();
    ZVLocation* reference = fixed ? store.create<ZVLocation>(fixedCentre, nullptr, nullptr) : CopyOf(centre);
    auto* dim = store.create<ZVCircularDim>(
        nullptr, a, m, prefix.c_str(), suffix.c_str(), nullptr, zv_ptr<ZVArc>(arc, kPtrStandard),
        static_cast<unsigned char>(type == 2 ? 4 : 5), db ? db->GetUnits() : 0, db ? db->GetUnitScale() : 1.0,
        bent, bent ? reference : nullptr, elbow1, elbow2, nullptr);
    if (text) (void)dim->SetBaseLoc(text);
    PlaceInGroup(dim, level, 0, 0);
}

// ANGDIM kind, inner, , text location, [x, y, z], lines or locations, , sector point [, units,
// , , 9, level]: an angular dimension as the angular commands place it. Kind 0 between two lines
// (HENTITY arguments 8 and 9, at their ends), kind 1 from a vertex location (8) to two locations
// (9, 10). The sector point (a DOUBLE array, world) picks the sector measured as the command's
// cursor did; the inner angle when `inner` is 1. Units 1 and 2 give the angle units 7 and 8.
void ZVMLInterpreter::Run::DoAngDimAt() {
    const int kind = Int(0);
    if (kind != 0 && kind != 1) Fail(Which(0) + ": kind 0 (two lines) or 1 (a vertex) expected");
    const int inner = Int(1);
    if (Given(2)) Fail(Which(2) + ": leave it empty");
    ZVStore& store = doc_.GetGDoc();
    ZVLocation* locs[4] = {};
    if (kind == 0) {
        if (Given(9)) Fail(Which(9) + ": two lines take no third argument; leave it empty");
        for (std::size_t k : {7u, 8u}) {
            const zv_ptr<ZVEntity> line = EntityArg(k);
            if (!dynamic_cast<ZVLine*>(line.get()))
                Fail(Which(k) + ": " + args_[k].text + " refers to no line");
        }
    } else {
        for (std::size_t k : {7u, 8u, 9u}) (void)LocationArg(k);
    }
    const ZVCoord pick = PointArg(11);
    int units = -1;
    if (Given(12)) {
        units = Int(12);
        if (units < 0 || units > 2) Fail(Which(12) + ": angle units 0 to 2 expected");
    }
    if (Given(10)) Fail(Which(10) + ": leave it empty");
    const std::size_t marker = LevelMarker(13);
    if (args_.size() > marker + 2) Fail(Which(marker + 2) + ": nothing is read after the level");
    ZVLevel* level = LevelArg(marker + 1);
    if (kind == 0) {
        for (int i = 0; i < 2; ++i) {
            const zv_ptr<ZVEntity> line = EntityArg(7 + static_cast<std::size_t>(i));
            locs[2 * i] = store.create<ZVEndEntLoc>(line, true, 1, nullptr, nullptr);
            locs[2 * i + 1] = store.create<ZVEndEntLoc>(line, false, 1, nullptr, nullptr);
        }
    } else {
        locs[0] = CopyOf(LocationArg(7));
        locs[1] = CopyOf(LocationArg(8));
        locs[2] = CopyOf(LocationArg(7));
        locs[3] = CopyOf(LocationArg(9));
    }
    // The sector, as the command's pick found it.
    int value = 0;
    const bool threeD = doc_.Get(0, value, true) == 0 && value == 1 && !doc_.InLayoutMode();
    ZVCoord p[4];
    for (int i = 0; i < 4; ++i) {
        (void)locs[i]->GetCoord(p[i]);
        doc_.WorldToCPlane(p[i]);
    }
    const double depth = threeD ? p[0].z() : 0.0;
    for (ZVCoord& q : p) {
        q.z(depth);
        doc_.CPlaneToWorld(q);
    }
    const ZVMatrix plane = CPlane();
    ZVCoord vertex;
    if (ZVMath::Intersect(p[0], p[1], p[2], p[3], vertex, nullptr, nullptr, &plane) != 0) {
        for (ZVLocation* l : locs) g_forget(l);
        Fail(std::string(keyword_) + ": the two lines do not cross");
    }
    ZVCoord q[6] = {p[0], p[1], p[2], p[3], pick, vertex};
    for (ZVCoord& c : q) doc_.WorldToCPlane(c);
    const ZVAngularSector sector = ZVAngularSector::Pick(q[0], q[1], q[2], q[3], q[4], q[5]);
    if (sector.reverseFirst) std::swap(locs[0], locs[1]);
    if (sector.reverseSecond) std::swap(locs[2], locs[3]);
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, false, true);
    if (units > 0 && a.units >= 6 && a.units <= 8) a.units = static_cast<unsigned char>(6 + units);
    std::string prefix, suffix;
    (void)doc_.Get(36, prefix, true);
    (void)doc_.Get(37, suffix, true);
    ZVLocation* text = TextLocationArg(3);
    ZVMatrix m = plane;
    auto* dim = store.create<ZVAngularDim>(nullptr, a, m, prefix.c_str(), suffix.c_str(), nullptr, locs[0],
                                           locs[1], locs[2], locs[3], inner == 1, nullptr);
    m.TranslateTo(vertex);
    (void)dim->SetNetMatrix(m, true);
    if (text) (void)dim->SetBaseLoc(text);
    PlaceInGroup(dim, level, 0, 0);
}

// INTERSECT vertex, line1, line2: where two lines (DOUBLE arrays of 6: start and end, x y z each)
// cross in their XY plane, its z the first line's start's; into the DOUBLE array `vertex`. Lines
// that do not cross (parallel, or of no length) set @error and leave the vertex as it was.
void ZVMLInterpreter::Run::DoIntersect(std::string_view text) {
    ReadArgs(text, 3, 3);
    const std::vector<double> a = Doubles(1);
    const std::vector<double> b = Doubles(2);
    if (a.size() < 6) Fail(Which(1) + ": a line needs 6 values, the array holds " + std::to_string(a.size()));
    if (b.size() < 6) Fail(Which(2) + ": a line needs 6 values, the array holds " + std::to_string(b.size()));
    const double dx1 = a[3] - a[0], dy1 = a[4] - a[1], dx2 = b[3] - b[0], dy2 = b[4] - b[1];
    const double cross = dx1 * dy2 - dy1 * dx2;
    const double scale = std::hypot(dx1, dy1) * std::hypot(dx2, dy2);
    if (!(scale > 0) || std::fabs(cross) <= 1e-12 * scale) {
        ZVMLSystemVars::SetErrorVal(1);
        return;
    }
    const double t = ((b[0] - a[0]) * dy2 - (b[1] - a[1]) * dx2) / cross;
    StorePoint(0, ZVCoord(a[0] + t * dx1, a[1] + t * dy1, a[2]));
    ZVMLSystemVars::SetErrorVal(0);
}

// SETENTLOC id, index, location on a centre line, as its move records it: index 1 moves the start
// (a centre mark's arc), 2 the end, to a copy of the location. False when the ID names no centre
// line (the statement is a text's then).
bool ZVMLInterpreter::Run::SetCenterLineLoc(std::string_view text) {
    ReadArgs(text, 3, 3);
    const double id = Number(0);
    if (id != std::floor(id) || id < 0 || id >= 4294967296.0) return false;
    ZVDatabase* db = doc_.GetDatabase();
    auto* line =
        dynamic_cast<ZVCenterLine*>(db ? db->entity_lookup(static_cast<unsigned long>(id)) : nullptr);
    if (!line) return false;
    const int index = Int(1);
    if (index != 1 && index != 2) Fail(Which(1) + ": 1 (the start) or 2 (the end) of a centre line expected");
    if (index == 2 && line->GetType() > 2) Fail(Which(1) + ": a centre mark has only its start");
    auto* source = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(2, "an HLOCATION")->GetLocation());
    if (!source) Fail(Which(2) + ": " + args_[2].text + " refers to no location");
    ZVCoord p;
    if (source->GetCoord(p) != ZVLocation::Valid) Fail(Which(2) + ": the location has no point");
    line->backup();
    line->SetLocation(index == 1, CopyOf(source));
    line->Update(nullptr);
    return true;
}

// CENTERLINE type, extension, absolute, first location [, second location]: a centre line between
// the two locations (types 0 to 2, in the construction plane, its origin at the first point when
// the part constructs in 3D) or a centre mark at the first (types 3 to 7), as the centre line
// command places them, with the active attributes and the type's line style.
void ZVMLInterpreter::Run::DoCenterLineAt() {
    const int type = Int(0);
    if (type < 0 || type > 7) Fail(Which(0) + ": centre line type 0 to 7 expected");
    const double extension = Number(1);
    const int absolute = IntOr(2, 0);
    if (absolute != 0 && absolute != 1) Fail(Which(2) + ": 0 (a factor) or 1 (a length) expected");
    const bool mark = type > 2;
    if (args_.size() > 5) Fail(Which(5) + ": nothing is read after the locations");
    const auto location = [&](std::size_t k) {
        auto* loc = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(k, "an HLOCATION")->GetLocation());
        ZVCoord p;
        if (!loc || loc->GetCoord(p) != ZVLocation::Valid) Fail(Which(k) + ": the location has no point");
        return loc;
    };
    ZVLocation* first = location(3);
    ZVLocation* second = nullptr;
    if (mark) {
        if (Given(4)) Fail(Which(4) + ": a centre mark takes one location");
    } else {
        second = location(4);
    }
    ZVEntityAttrib a;
    a.basic.style = ZVCenterLine::StyleOf(static_cast<unsigned char>(type));
    doc_.HandleAttrib(a, &a, true);
    ZVLevel* level = LevelArg(args_.size() + 1);
    ZVMatrix m;
    if (!mark) {
        m = CPlane();
        if (Construct3D()) {
            ZVCoord p;
            (void)first->GetCoord(p);
            m.TranslateTo(p);
        }
    }
    auto* line = doc_.GetGDoc().create<ZVCenterLine>(nullptr, a, m, static_cast<ZVS::CenterlineType>(type),
                                                     absolute == 1, extension, CopyOf(first),
                                                     second ? CopyOf(second) : nullptr);
    PlaceInGroup(line, level, 0, 0);
}

// GETNEXT type, handle: the next entity of the last GENSEL set into the HENTITY, its mask type into
// the INT; @error 1 once the set is exhausted.
void ZVMLInterpreter::Run::DoGetNext(std::string_view text) {
    ReadArgs(text, 2, 2);
    const std::string& typeName = Name(0);
    auto* handle = HandleVar<ZVMLEntityVar>(1, "an HENTITY");
    const zv_ptr_set<ZVEntity>& set = owner_.selection_;
    if (nextPick_ >= set.size()) {
        ZVMLSystemVars::SetErrorVal(1);
        return;
    }
    ZVEntity* e = nullptr;
    std::size_t k = 0;
    for (auto it = set.begin(); it.valid(); ++it)
        if (k++ == nextPick_) {
            e = zv_ptr_set<ZVEntity>::element(it);
            break;
        }
    ++nextPick_;
    if (!e) {
        ZVMLSystemVars::SetErrorVal(1);
        return;
    }
    handle->SetEntity(zv_ptr<ZVEntity>(zv_ptr_base(e, 6)));
    if (ZVMLVars::SetValue(typeName, static_cast<int>(e->GetMaskType()), &doc_, nullptr) != 0)
        Fail(Which(0) + ": cannot store into " + typeName);
    ZVMLSystemVars::SetErrorVal(0);
}

// HCOPY target, source: the target location handle refers to a copy of the source's location.
void ZVMLInterpreter::Run::DoHCopy(std::string_view text) {
    ReadArgs(text, 2, 2);
    auto* target = HandleVar<ZVMLLocationVar>(0, "an HLOCATION");
    auto* source = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(1, "an HLOCATION")->GetLocation());
    if (!source) Fail(Which(1) + ": " + args_[1].text + " refers to no location");
    ZVLocation* copy = CopyOf(source);
    if (!copy) Fail(std::string(keyword_) + ": the location could not be copied");
    GiveHandle(target, copy);
}

// GetAxisAngle x1, y1, z1, x2, y2, z2, frame, result: the angle in degrees, in the active
// construction plane, of the axis from the first world point to the second; the depths of the
// points in the plane do not count. Frame 0 (or left out) is the active construction plane.
void ZVMLInterpreter::Run::DoGetAxisAngle(std::string_view text) {
    ReadArgs(text, 8, 8);
    const ZVCoord p1(Number(0), Number(1), Number(2)), p2(Number(3), Number(4), Number(5));
    if (Given(6) && Number(6) != 0) Fail(Which(6) + ": frame 0 (the active construction plane) expected");
    if (ZVMath::Distance(p1, p2, nullptr) <= 1e-8)
        Fail(std::string(keyword_) + ": the two points are the same");
    const double angle = ZVMath::ComputeAxisAngle(p1, p2, CPlane());
    StoreNumber(text, 7, angle * ZVMath::RadToDeg);
}
