/*
 * Implements a direction entity whose placement holds only the base point and direction, while the
 * drawn length lives apart in scale_. Drawing, bursting, evaluation and length therefore each
 * apply scale_ themselves. The GenerateVector overloads reduce their input to a base and a tip and
 * end in the first overload, which rejects coincident points and builds the matrix. XForm uses
 * that same path for transforms that are not rigid.
 */
#include "entities/planes/ZVVector.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVLocation.h"
#include "entities/curves/ZVPolyline.h"
#include "platform/objstore/ZVStore.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <cmath>

ZVVector::ZVVector() = default;
ZVVector::ZVVector(ZVBase* parent, const ZVEntityAttrib& attrib, double scale)
    : zv_stored(parent, attrib), scale_(scale) {}
ZVVector::ZVVector(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double scale)
    : zv_stored(parent, attrib, m), scale_(scale) {}
ZVVector::ZVVector(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, double scale)
    : zv_stored(attrib, id, m, nullptr), scale_(scale) {}

void ZVVector::stream(g_stream& s) {
    ZVEntity::stream(s);
    s << scale_;
}

void ZVVector::SetDisplayScale(double scale) {
    // Called before the change, while the old scale is still in place.
    backup_geometry();
    scale_ = scale;
}

ZVCoord ZVVector::GetVector() const {
    ZVCoord v(0, 0, 1);
    VectorToWorld(v);
    return v;
}

ZVCoord ZVVector::GetBasePoint() const {
    ZVCoord p(0, 0, 0);
    ToWorld(p);
    return p;
}

namespace {

constexpr double kSame = 4.440892098500626e-16;  // 2^-51

// The arrow of unit length along +Z: shaft and a three-sided head reaching back to z = 0.75.
void EnsureVectorSymbol(ZVGraphicsDB& db) {
    // The alias doubles as the mark that the symbol exists, so it is defined once per database and
    // later calls return here.
    if (db.ShowAlias("?Vector")) return;
    const char* const path = "/include library/vector";
    db.DefineAlias("?Vector", path);
    db.OpenSegment(path);
    const ZVGPoint tip{0, 0, 1}, head{0, 0, 0.75f};
    db.InsertPolyline({ZVGPoint{0, 0, 0}, tip});
    const ZVGPoint corners[3] = {{0.1f, 0, 0.75f}, {-0.05f, 0.08666025f, 0.75f}, {-0.05f, -0.08666025f, 0.75f}};
    // Each triangle runs from the tip to a corner, in to the shaft and back, so the head is three
    // fins meeting along the shaft rather than a closed cone.
    for (const ZVGPoint& c : corners) db.InsertPolyline({tip, c, head, tip});
    db.CloseSegment();
}

// A straight entity as a line S..E through its world placement, directed by the flag.
bool StraightOf(const ZVEntity& e, bool forward, ZVCoord& s, ZVCoord& d) {
    if (const auto* v = ZVVector::downcast(&e)) {
        s = v->GetBasePoint();
        d = v->GetVector();
        d.Normalize();
        return true;
    }
    ZVCoord a, b;
    if (e.EndPts(a, b, nullptr) != 0) return false;
    s = forward ? a : b;
    d = forward ? b - a : a - b;
    return true;
}

}  // namespace

int ZVVector::AddToHDB(bool ref) {
    Segment segment(this, ref);
    ZVEntity::AddToHDB(ref);
    if (!segment.IsOpen()) return 0;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    EnsureVectorSymbol(db);
    // The scaling goes into a nested segment so that it acts on the included arrow alone. At scale
    // 4 the tip is drawn at z = 4 and the head starts at z = 3.
    db.OpenSegment("");
    db.ScaleObject(scale_, scale_, scale_);
    db.IncludeSegment("?Vector");
    db.CloseSegment();
    return 0;
}

std::string ZVVector::GetTypeString() const { return ZVWinApp::LoadString(334); }

int ZVVector::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    const ZVCoord base = GetBasePoint(), direction = GetVector();
    // The direction is unscaled, so the tip has to add it times scale_: base (1,0,0), direction
    // (0,0,1) and scale 5 give (1,0,5).
    AddVerifyValues(text, 10426, 10427, 10, direction, line);
    AddVerifyValues(text, 540, 548, 10, base, line);
    AddVerifyValues(text, 517, 548, 10, base + direction * scale_, line);
    AddVerifyValue(text, 10950, scale_, line);
    return 0;
}

int ZVVector::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(type().class_name(), item);
    ZVEntity::AddToTree(node, row);
    node->InsertItem("Display Scale", row, scale_);
    return 0;
}

int ZVVector::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                    std::vector<ZVCoord>* points2) {
    if (type == ZVS::Rigid) return ZVEntity::XForm(world, type, points, points2);
    // The tip here is one unit along Z, not the drawn tip, since only the direction between the
    // two mapped points matters. Doubling about the origin takes (1,0,0) and (1,0,1) to (2,0,0)
    // and (2,0,2): the base moves, the direction stays and scale_ is untouched.
    ZVCoord base(0, 0, 0), tip(0, 0, 1);
    ToWorld(base);
    ToWorld(tip);
    world.Multiply(base);
    world.Multiply(tip);
    ZVMatrix m;
    // A transform that flattens base and tip onto one point fails here, before the vector's matrix
    // is touched.
    if (GenerateVector(base, tip, m) != 0) return kZVInvalid;
    return SetNetMatrix(m, false);
}

int ZVVector::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    // The pieces are adopted by the vector's own store, so without one there is nowhere to put
    // them. The set receives plain pointers to them.
    ZVStore* store = molecule();
    if (!store) return kZVInvalid;
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib.basic);
    // The head shows what the vector showed: the part's value of the vector's colour.
    const ZVDocumentContext* doc = GetDocumentContext();
    attrib.fill = doc ? static_cast<int>(doc->GetColorValue(attrib.basic.colour, true)) : 0;
    const double s = scale_;
    // The same arrow as the library symbol, but with the scale worked into the coordinates,
    // because the matrix given to the pieces does not carry it. With s = 4 the tip is at 4, the
    // head at 3 and the first corner 0.4 off the axis.
    const ZVCoord tip(0, 0, s), head(0, 0, 0.75 * s);
    const ZVCoord corners[3] = {ZVCoord(0.1 * s, 0, 0.75 * s), ZVCoord(-0.05 * s, 0.08666025 * s, 0.75 * s),
                                ZVCoord(-0.05 * s, -0.08666025 * s, 0.75 * s)};
    pieces.insert(static_cast<ZVEntity*>(
        store->adopt(std::make_unique<ZVLine>(nullptr, attrib, GetMatrix(), ZVCoord(0, 0, 0), tip))));
    for (const ZVCoord& c : corners) {
        const std::vector<ZVCoord> triangle = {tip, c, head};
        pieces.insert(static_cast<ZVEntity*>(
            store->adopt(std::make_unique<ZVPolyline>(nullptr, attrib, GetMatrix(), triangle, true, true))));
    }
    return 0;
}

// Runs t from 0 at the base to 1 at the drawn tip. Outside that range t is clamped unless the
// matching extend flag is set, and 76 reports the clamp although the outputs are still filled.
// With scale 4, t = 1.5 gives z = 4 and 76, or z = 6 and 0 when extendEnd is set.
int ZVVector::LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                            ZVCoord* d2, ZVCoord* d3) const {
    if (segment != 1) return kZVBadSegment;
    bool clamped = false;
    if (t < 0.0 && !extendStart) t = 0.0, clamped = true;
    if (t > 1.0 && !extendEnd) t = 1.0, clamped = true;
    if (point) *point = ZVCoord(0, 0, scale_ * t);
    // The position is linear in t, so the first derivative is the whole arrow and the higher ones
    // are zero.
    if (d1) *d1 = ZVCoord(0, 0, scale_);
    if (d2) *d2 = ZVCoord(0, 0, 0);
    if (d3) *d3 = ZVCoord(0, 0, 0);
    return clamped ? 76 : 0;
}

// The scaled arrow is taken to world before measuring, so any scaling in the placement counts as
// well.
double ZVVector::Length() const {
    ZVCoord v(0, 0, scale_);
    VectorToWorld(v);
    return v.Magnitude();
}

void ZVVector::RegisterLink(zv_ptr_base& link) { zv_assoc::Register(*this, link); }

void ZVVector::AdoptLink(zv_ptr_base& link) { zv_assoc::Adopt(*this, link); }

void ZVVector::Regenerated(int result, const ZVMatrix& m) {
    if (result == 0) (void)SetNetMatrix(m, false);
    UpdateAll();
}

// ---- generation

int ZVVector::GenerateVector(const ZVCoord& base, const ZVCoord& tip, ZVMatrix& m) {
    // Points this close define no direction. Other overloads lean on this test to refuse a zero
    // direction, tangent or cross product.
    if ((tip - base).Magnitude() <= kSame) return kZVInvalid;
    ZVMatrix out;
    if (ZVMath::MatrixVector(base, tip, out) != 0) return kZVInvalid;
    m = out;
    return 0;
}

int ZVVector::GenerateVector(const ZVCoord& direction, ZVMatrix& m) {
    return GenerateVector(ZVCoord(0, 0, 0), direction, m);
}

int ZVVector::GenerateVector(const ZVLocation* l1, const ZVLocation* l2, ZVMatrix& m) {
    if (!l1 || !l2) return kZVInvalid;
    ZVCoord a, b;
    if (l1->GetCoord(a) != ZVLocation::Valid || l2->GetCoord(b) != ZVLocation::Valid) return kZVInvalid;
    return GenerateVector(a, b, m);
}

int ZVVector::GenerateVector(const zv_ptr<ZVEntity>& e, bool reversed, int segment, double t, ZVMatrix& m) {
    const ZVEntity* entity = e.get();
    if (!entity) return kZVInvalid;
    ZVCoord p, d;
    if (const int rc = entity->Evaluate(false, false, segment, t, nullptr, &p, &d); rc != 0) return rc;
    // The tangent only has to supply a direction, so the tip is put one whole tangent away on the
    // chosen side.
    return GenerateVector(p, reversed ? p - d : p + d, m);
}

int ZVVector::GenerateVector(const zv_ptr<ZVEntity>& e, bool atEnd, int segment, ZVMatrix& m) {
    // atEnd serves twice: it picks t = 1 and reverses the tangent, so the vector points back into
    // the curve from its end.
    return GenerateVector(e, atEnd, segment, atEnd ? 1.0 : 0.0, m);
}

int ZVVector::GenerateVector(const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2,
                             ZVMatrix& m) {
    const ZVEntity* a = e1.get();
    const ZVEntity* b = e2.get();
    if (!a || !b) return kZVInvalid;
    auto usable = [](ZVMaskTypes k) { return k == ZVMask_Point || k == ZVMask_Line || k == ZVMask_Vector; };
    const ZVMaskTypes ka = a->GetMaskType(), kb = b->GetMaskType();
    if (!usable(ka) || !usable(kb)) return kZVInvalid;
    // Between two points the order of the arguments alone sets the direction; the flags are not
    // used.
    if (ka == ZVMask_Point && kb == ZVMask_Point) {
        ZVCoord p, q;
        if (a->Evaluate(false, false, 1, 0.0, nullptr, &p) != 0 || b->Evaluate(false, false, 1, 0.0, nullptr, &q) != 0)
            return kZVInvalid;
        return GenerateVector(p, q, m);
    }
    // A point has no direction: paired with a line or a vector it gives none.
    if (ka == ZVMask_Point || kb == ZVMask_Point) return kZVInvalid;
    ZVCoord s1, d1, s2, d2;
    if (!StraightOf(*a, flag1, s1, d1) || !StraightOf(*b, flag2, s2, d2)) return kZVInvalid;
    ZVCoord base;
    if (ZVMath::Intersect(s1, s1 + d1, s2, s2 + d2, base, nullptr, nullptr, nullptr) != 0) return kZVInvalid;
    // The order of the entities sets the sense: directions (1,0,0) and (0,1,0) crossing at (2,3,0)
    // give a tip at (2,3,1), and swapping them turns the vector to -Z.
    return GenerateVector(base, base + d1.Cross(d2), m);
}

int ZVVector::GenerateVector(const zv_ptr<ZVVector>& first, const zv_ptr<ZVVector>& second, double angle,
                             ZVMatrix& m) {
    const ZVVector* v1 = first.get();
    const ZVVector* v2 = second.get();
    if (!v1 || !v2) return kZVInvalid;
    const ZVCoord base = v1->GetBasePoint();
    const ZVCoord a = v1->GetVector(), c = v2->GetVector();
    const double length = a.Magnitude();
    // This is the part of the second direction square to the first, on the second's side: (1,0,0)
    // and (0,1,0) give (0,1,0). It vanishes when the two are parallel.
    ZVCoord w = a.Cross(c).Cross(a);
    // Written as a negated comparison so that a length that is not a number is refused too.
    if (!(length > kSame) || w.Magnitude() <= kSame * length) return kZVInvalid;
    w.Normalize();
    // A turn in the plane of a and w, with the angle in radians: 0 keeps the first direction and a
    // quarter turn reaches w, even if the second vector lies at a smaller angle.
    ZVCoord dir = (a / length) * std::cos(angle) + w * std::sin(angle);
    dir.Normalize();
    return GenerateVector(base, base + dir * length, m);
}
