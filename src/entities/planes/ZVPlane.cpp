/*
 * Gives a plane its matrix from a normal, from three points or from a standard view, and draws,
 * picks, measures and bursts it as a right triangle with legs 2s and s. Corners turns that
 * triangle into world points; picking and the bounding box build on it, and NearPt leaves the
 * search to EndEnt. The display scale s sizes the symbol and has no part in the plane equation.
 * The library symbol, the corners, the two segments and the burst polyline must keep the same 2 to
 * 1 shape, or picks would miss what is drawn.
 */
#include "entities/planes/ZVPlane.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <typeinfo>
#include <cmath>

namespace {
constexpr double kMinScale = 1e-8;
constexpr double kMaxScale = 1e10;
// The sign is dropped before clamping: -5 gives 5, 0 gives 1e-8 and infinity gives 1e10. NaN needs
// its own test because it compares false with both limits and would pass through clamp.
double ClampScale(double s) {
    if (std::isnan(s)) return kMinScale;
    return std::clamp(std::fabs(s), kMinScale, kMaxScale);
}
}  // namespace

ZVPlane::ZVPlane() = default;

ZVPlane::ZVPlane(const ZVMatrix& m) : zv_stored(nullptr, m) {}

ZVPlane::ZVPlane(int view) {
    ZVMatrix m;
    m.SetStandardView(view);
    *this = ZVPlane(m);
}

ZVPlane::ZVPlane(ZVBase* parent, const ZVEntityAttrib& attrib, double scale)
    : zv_stored(parent, attrib), scale_(ClampScale(scale)) {}

ZVPlane::ZVPlane(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double scale)
    : zv_stored(parent, attrib, m), scale_(ClampScale(scale)) {}

ZVPlane::ZVPlane(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& normal, double offset, double scale)
    : zv_stored(parent, attrib), scale_(ClampScale(scale)) {
    ZVMatrix m;
    // The matrix is applied only on success; after a failure the plane keeps the one its base was
    // built with.
    if (GeneratePlane(normal, offset, m) == 0) (void)SetNetMatrix(m, true);
}

ZVPlane::ZVPlane(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, double scale)
    : zv_stored(attrib, id, m, nullptr), scale_(ClampScale(scale)) {}

void ZVPlane::stream(g_stream& s) {
    ZVEntity::stream(s);
    s << scale_;
    // A stored scale that is not a usable size (outside input) is clamped like SetDisplayScale.
    if (s.is_reading() && s.kind() == g_stream::file) scale_ = ClampScale(scale_);
}

void ZVPlane::SetDisplayScale(double scale) {
    // The backup has to come before the write, so that it holds the old scale.
    backup_geometry();
    scale_ = ClampScale(scale);
}

ZVCoord ZVPlane::GetWorldCoord() const {
    ZVCoord p(0, 0, 0);
    ToWorld(p);
    return p;
}

void ZVPlane::GetEquation(double e[4]) const {
    ZVMatrix m;
    GetNetMatrix(m);
    GenerateEquation(m, e[0], e[1], e[2], e[3]);
}

// Turns the normal into two angles, theta around Z and phi down from Z, and builds the axes from
// them. The offset is a distance along the unit normal, so the length of the normal does not
// matter: normal (2,0,0) with offset 3 moves the origin by (3,0,0).
int ZVPlane::GeneratePlane(const ZVCoord& origin, const ZVCoord& normal, double offset, ZVMatrix& m) {
    const double len = std::sqrt(normal.x() * normal.x() + normal.y() * normal.y() + normal.z() * normal.z());
    // Written as a negated comparison so that a NaN length is refused as well; a plain len < 1e-8
    // would let it through.
    if (!(len >= 1e-8) || !std::isfinite(len)) return kZVInvalid;
    double theta = std::atan2(normal.y(), normal.x());
    double phi = std::acos(std::clamp(normal.z() / len, -1.0, 1.0));
    ZVMath::RoundAngle(theta);
    ZVMath::RoundAngle(phi);
    // Cosines of right angles come out near 6e-17 instead of 0. Snapping them keeps axis-aligned
    // planes exact.
    auto snap = [](double v) { return std::fabs(v) <= 1e-10 ? 0.0 : v; };
    const double cp = snap(std::cos(phi)), sp = snap(std::sin(phi));
    const double ct = snap(std::cos(theta)), st = snap(std::sin(theta));
    const double f = offset / len;
    // The rows are the X, Y and Z axes and then the origin. For normal (2,0,0) cp is 0, sp 1, ct 1
    // and st 0, which gives X (0,0,-1), Y (0,1,0) and Z (1,0,0).
    double v[4][4] = {{ct * cp, st * cp, -sp, 0},
                      {-st, ct, 0, 0},
                      {ct * sp, st * sp, cp, 0},
                      {origin.x() + f * normal.x(), origin.y() + f * normal.y(), origin.z() + f * normal.z(), 1}};
    m = v;
    return 0;
}

int ZVPlane::GeneratePlane(const ZVCoord& normal, double offset, ZVMatrix& m) {
    return GeneratePlane(ZVCoord(0, 0, 0), normal, offset, m);
}

int ZVPlane::GeneratePlane(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, ZVMatrix& m) {
    return ZVMath::MatrixThreePoints(p1, p2, p3, m);
}

// Reads the Z axis from values 8 to 10 as the normal and the origin from 12 to 14, then picks d so
// that the origin satisfies the equation. An unrotated plane at height 4 gives 0, 0, 1, -4. The
// normal is used as it stands, without normalising.
void ZVPlane::GenerateEquation(const ZVMatrix& m, double& a, double& b, double& c, double& d) {
    double v[16];
    m.GetValues(v);
    a = v[8];
    b = v[9];
    c = v[10];
    d = -(a * v[12] + b * v[13] + c * v[14]);
}

namespace {
// The symbol of unit size that every plane includes, scaled by its display scale. The start-up
// picture library does not hold it: the first plane drawn makes it.
void EnsurePlaneSymbol(ZVGraphicsDB& db) {
    // The alias serves as the mark that the symbol exists, so it is built once per database.
    if (db.ShowAlias("?Plane")) return;
    const char* const path = "/include library/plane";
    db.DefineAlias("?Plane", path);
    db.OpenSegment(path);
    // These corners are those of Corners at scale 1; the first point is repeated to close the
    // outline.
    db.InsertPolyline({ZVGPoint{0, 0, 0}, ZVGPoint{2, 0, 0}, ZVGPoint{0, 1, 0}, ZVGPoint{0, 0, 0}});
    db.CloseSegment();
}
}  // namespace

int ZVPlane::AddToHDB(bool ref) {
    Segment segment(this, ref);
    ZVEntity::AddToHDB(ref);
    if (!segment.IsOpen()) return 0;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    EnsurePlaneSymbol(db);
    // The scaling sits in a nested segment, so it applies to the included symbol and not to what
    // the base class drew.
    db.OpenSegment("");
    db.ScaleObject(scale_, scale_, scale_);
    db.IncludeSegment("?Plane");
    db.CloseSegment();
    return 0;
}

std::string ZVPlane::GetTypeString() const { return ZVWinApp::LoadString(330); }

int ZVPlane::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    text += ZVWinApp::LoadString(10430);
    text += "\r\n";
    double e[4];
    GetEquation(e);
    // The labels 503 to 506 stand for a, b, c and d in that order, matching the layout of
    // GetEquation.
    for (int i = 0; i < 4; ++i) AddVerifyValue(text, 503 + i, e[i], line);
    AddVerifyValues(text, 540, 548, 10, GetWorldCoord(), line);
    AddVerifyValue(text, 10950, scale_, line);
    return 0;
}

int ZVPlane::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                   std::vector<ZVCoord>* points2) {
    // A transform that is not rigid may stretch or skew the axes, so the frame is rebuilt from
    // three transformed points instead of multiplying the matrix. The display scale stays as it
    // was, and the point lists are not used on this path.
    if (type == ZVS::Rigid) return ZVEntity::XForm(world, type, points, points2);
    ZVCoord p[3] = {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 1, 0)};
    for (ZVCoord& q : p) {
        ToWorld(q);
        world.Multiply(q);
    }
    ZVMatrix frame;
    // Points that fall on one line end the call before the matrix is set, so the plane stays where
    // it was.
    if (GeneratePlane(p[0], p[1], p[2], frame) != 0) return kZVInvalid;
    if (SetNetMatrix(frame, true) != 0) return kZVInvalid;
    return 0;
}

int ZVPlane::LocalEvaluate(bool, bool, int segment, double t, ZVCoord* point, ZVCoord* d1, ZVCoord* d2,
                           ZVCoord* d3) const {
    if (segment != 1 && segment != 2) return kZVBadSegment;
    int result = 0;
    // A parameter outside the range still gives a full answer: 1.5 is evaluated at 1 and NaN at 0,
    // with 76 returned as a notice. A bad segment, in contrast, returns with the outputs
    // untouched.
    if (t < 0.0 || t > 1.0 || std::isnan(t)) {
        t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
        result = 76;
    }
    const double s = scale_;
    if (segment == 1) {
        // With s = 5 and t = 0.5 the point is (5,0,0). The derivative is the whole leg, (10,0,0),
        // because t runs from 0 to 1 along it.
        if (point) *point = ZVCoord(2 * s * t, 0, 0);
        if (d1) *d1 = ZVCoord(2 * s, 0, 0);
    } else {
        if (point) *point = ZVCoord(0, s * t, 0);
        if (d1) *d1 = ZVCoord(0, s, 0);
    }
    if (d2) *d2 = ZVCoord(0, 0, 0);
    if (d3) *d3 = ZVCoord(0, 0, 0);
    return result;
}

// The extra matrix is applied after the plane's own placement, so it must be in world terms. It
// may be null.
void ZVPlane::Corners(ZVCoord out[3], const ZVMatrix* extra) const {
    out[0] = ZVCoord(0, 0, 0);
    out[1] = ZVCoord(2 * scale_, 0, 0);
    out[2] = ZVCoord(0, scale_, 0);
    for (int i = 0; i < 3; ++i) {
        ToWorld(out[i]);
        if (extra) extra->Multiply(out[i]);
    }
}

int ZVPlane::EndEnt(const ZVCoord& pick, const ZVMatrix& view, ZVCoord& out, int& segment, double& t,
                    const ZVMatrix* place) const {
    ZVCoord c[3];
    Corners(c, place);
    int best = 0;
    // Squared distances are enough to compare corners; NearPt takes the real distance afterwards.
    double bestSq = ZVMath::DistanceSq(pick, c[0], &view);
    for (int i = 1; i < 3; ++i) {
        const double d = ZVMath::DistanceSq(pick, c[i], &view);
        if (d < bestSq) {
            bestSq = d;
            best = i;
        }
    }
    out = c[best];
    // The origin belongs to both legs and is reported as the start of segment 1.
    segment = best == 2 ? 2 : 1;
    t = best == 0 ? 0.0 : 1.0;
    return 0;
}

int ZVPlane::NearPt(const ZVCoord& pick, bool, ZVCoord& out, int& segment, double& t, double& dist, bool, bool,
                    const ZVMatrix* view, const ZVMatrix* place) const {
    // EndEnt needs a reference, so a null view is replaced by a default matrix, and the same one
    // is used for the distance.
    const ZVMatrix viewCopy = view ? *view : ZVMatrix();
    EndEnt(pick, viewCopy, out, segment, t, place);
    dist = ZVMath::Distance(pick, out, &viewCopy);
    return 0;
}

int ZVPlane::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    // The box starts inside out so that the first corner sets both bounds, which holds for
    // coordinates within 1e10 of zero. It covers the symbol, not the unbounded plane.
    min = ZVCoord(1e10, 1e10, 1e10);
    max = ZVCoord(-1e10, -1e10, -1e10);
    ZVCoord c[3];
    Corners(c, extra);
    for (ZVCoord& p : c) {
        ZVMath::Project(p, view);
        min = ZVCoord(std::min(min.x(), p.x()), std::min(min.y(), p.y()), std::min(min.z(), p.z()));
        max = ZVCoord(std::max(max.x(), p.x()), std::max(max.y(), p.y()), std::max(max.z(), p.z()));
    }
    return 0;
}

int ZVPlane::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    // The new polyline has to be adopted by a store, so a plane outside one cannot be burst.
    ZVStore* store = molecule();
    if (!store) return kZVInvalid;
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib.basic);
    // The triangle shows what the plane showed: the part's value of the plane's colour.
    const ZVDocumentContext* doc = GetDocumentContext();
    attrib.fill = doc ? static_cast<int>(doc->GetColorValue(attrib.basic.colour, true)) : 0;
    const std::vector<ZVCoord> corners = {ZVCoord(0, 0, 0), ZVCoord(2 * scale_, 0, 0), ZVCoord(0, scale_, 0)};
    auto* triangle = static_cast<ZVPolyline*>(
        store->adopt(std::make_unique<ZVPolyline>(nullptr, attrib, GetMatrix(), corners, true, true)));
    pieces.insert(triangle);
    return 0;
}

Events ZVPlane::Move(const ZVCoord& pick) {
    // Compares the exact dynamic type, so a derived plane is refused here without overriding Move;
    // a dynamic_cast would let it through.
    if (typeid(*this) != typeid(ZVPlane)) {
        (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(10573), ZVMB::OK | ZVMB::IconError);
        return static_cast<Events>(13);
    }
    return ZVEntityMoves::Run(*this, ZVEntityMoves::Kind::Plane, pick);
}
