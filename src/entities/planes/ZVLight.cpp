/*
 * Stores a light's type, cones, colour and target, derives the spot geometry from them and draws
 * the light with its markers. The target is kept in the light's local frame, so its length is the
 * distance used to convert between cone angles and radii. Cone sizes stay in the units they were
 * given in. ConeRadius turns them into radii, from which AddToHDB gets both the angles of the spot
 * light and the outlines it draws.
 */
#include "entities/planes/ZVLight.h"

#include "base/ZVNumText.h"
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <cmath>

namespace {
ZVMatrix TranslationTo(const ZVCoord& p) {
    ZVMatrix m;
    m.Translate(p);
    return m;
}

ZVGPoint G(const ZVCoord& p) {
    return ZVGPoint{static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())};
}

// A unit vector at right angles to v: crossed with the axis v leans on least.
ZVCoord Orthogonal(const ZVCoord& v) {
    // The least component gives the axis furthest from parallel to v, which keeps the cross
    // product well away from zero. For v = (0, 0, 5) the X axis is taken and the result is (0, 1,
    // 0). A zero v has no such direction, so the caller tests the length first.
    const double ax = std::fabs(v.x()), ay = std::fabs(v.y()), az = std::fabs(v.z());
    const ZVCoord axis = ax <= ay && ax <= az ? ZVCoord(1, 0, 0) : ay <= az ? ZVCoord(0, 1, 0) : ZVCoord(0, 0, 1);
    ZVCoord u = v.Cross(axis);
    u.Normalize();
    return u;
}

double HalfAngle(double degrees) { return ZVMath::Normalize(degrees * ZVMath::DegToRad); }
}  // namespace

ZVLight::ZVLight() = default;
ZVLight::ZVLight(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m)
    : zv_stored(attrib, id, m, nullptr) {}
ZVLight::ZVLight(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m) : zv_stored(parent, attrib, m) {}
ZVLight::ZVLight(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& position)
    : zv_stored(parent, attrib, TranslationTo(position)) {}

void ZVLight::stream(g_stream& s) {
    ZVEntity::stream(s);
    // The order of the fields is the stored layout: moving one would no longer match data already
    // written.
    s << type_ << outerSize_ << outerUnits_ << innerSize_ << innerUnits_ << concentration_ << red_ << green_ << blue_
      << target_;
}

void ZVLight::SetType(int type) {
    // The backup comes before the assignment, here and in the other setters, so that the record
    // holds the old value.
    backup_geometry();
    type_ = type;
}
void ZVLight::SetOuterConeSize(double size) {
    backup_geometry();
    outerSize_ = size;
}
void ZVLight::SetOuterConeUnits(int units) {
    backup_geometry();
    outerUnits_ = units;
}
void ZVLight::SetInnerConeSize(double size) {
    backup_geometry();
    innerSize_ = size;
}
void ZVLight::SetInnerConeUnits(int units) {
    backup_geometry();
    innerUnits_ = units;
}
void ZVLight::SetConcentration(double concentration) {
    backup_geometry();
    concentration_ = concentration;
}
void ZVLight::SetColor(double red, double green, double blue) {
    backup_geometry();
    red_ = red, green_ = green, blue_ = blue;
}
void ZVLight::SetTarget(const ZVCoord& world) {
    backup_geometry();
    target_ = world;
    // Converts in place through the light's present matrix, so a later change of the matrix moves
    // the world target too.
    FromWorld(target_);
}

ZVCoord ZVLight::GetWorldCoord() const {
    ZVCoord p(0, 0, 0);
    ToWorld(p);
    return p;
}

ZVCoord ZVLight::GetWorldTarget() const {
    ZVCoord p = target_;
    ToWorld(p);
    return p;
}

void ZVLight::GetSpotData(double& outer, double& inner, double& concentration) const {
    const double reach = target_.Magnitude();
    auto cosine = [&](double size, int units) {
        if (units == kDegrees) return std::cos(HalfAngle(size));
        // Adjacent side over hypotenuse: a radius of 3 at a target 4 away gives 4 / 5 = 0.8.
        return reach / std::sqrt(size * size + reach * reach);
    };
    outer = cosine(outerSize_, outerUnits_);
    // The percentage is taken of the outer half-angle, so outer must be computed first. An outer
    // half-angle of 60 degrees at 50 percent gives the cosine of 30 degrees, about 0.866.
    inner = innerUnits_ == kPercent ? std::cos(std::acos(outer) * innerSize_ * 0.01) : cosine(innerSize_, innerUnits_);
    concentration = concentration_;
}

double ZVLight::ConeRadius(bool outer) const {
    const double size = outer ? outerSize_ : innerSize_;
    const int units = outer ? outerUnits_ : innerUnits_;
    if (units == kRadius) return size;
    // A half-angle of 45 degrees with the target 10 away gives a radius of 10.
    if (units == kDegrees) return std::tan(HalfAngle(size)) * target_.Magnitude();
    // The recursion ends after one call, since this branch is closed to the outer cone.
    if (!outer && units == kPercent) return ConeRadius(true) * size * 0.01;
    return 0.0;
}

std::string ZVLight::SpotOptions() const {
    std::string text;
    // The graphics system takes full cone angles: the stored half-angles are doubled.
    if (outerUnits_ == kRadius) text += "outer cone=" + zv::FormatFixed(outerSize_, 6) + " fru, ";
    // Only angles are doubled, so a stored 20 is written as 40; radii and percentages go out as
    // they are.
    if (outerUnits_ == kDegrees) text += "outer cone=" + zv::FormatFixed(2 * outerSize_, 6) + " deg, ";
    if (innerUnits_ == kRadius) text += "inner cone=" + zv::FormatFixed(innerSize_, 6) + " fru, ";
    if (innerUnits_ == kDegrees) text += "inner cone=" + zv::FormatFixed(2 * innerSize_, 6) + " deg, ";
    if (innerUnits_ == kPercent) text += "inner cone=" + zv::FormatFixed(innerSize_, 6) + " %, ";
    text += "concentration=" + zv::FormatFixed(concentration_, 6);
    return text;
}

int ZVLight::AddToHDB(bool ref) {
    Segment segment(this, ref);
    ZVEntity::AddToHDB(ref);
    // The base class has done its part by now; everything below writes into the open segment.
    if (!segment.IsOpen()) return 0;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    // Any other type gets no light and no colour, and its Markers segment stays without geometry.
    const bool known = type_ == kPoint || type_ == kSpot || type_ == kDistant;
    const auto r = static_cast<float>(red_), g = static_cast<float>(green_), b = static_cast<float>(blue_);
    if (known) db.SetColorByValue("geometry, lights", r, g, b);
    if (type_ == kPoint) db.InsertLocalLight(ZVGPoint{0, 0, 0});
    if (type_ == kSpot) {
        // Full cone angles in degrees, whatever units the cones are kept in.
        const double reach = target_.Magnitude();
        auto fullAngle = [&](bool outer) {
            const double radius = ConeRadius(outer);
            // A radius equal to the reach gives 2 * 45 = 90 degrees. A target on the light itself
            // gives 0 instead of a division by zero.
            return reach > 0 ? 2 * std::atan(radius / reach) * ZVMath::RadToDeg : 0.0;
        };
        db.InsertSpotLight(ZVGPoint{0, 0, 0}, G(target_), static_cast<float>(fullAngle(true)),
                           static_cast<float>(fullAngle(false)));
    }
    // Negated, the vector points from the target back towards the light.
    if (type_ == kDistant) db.InsertDistantLight(G(-target_));

    db.OpenSegment("Markers");
    db.SetCallback("draw segment tree=LightMarkers");
    if (known) {
        db.SetColorByIndex("geometry", static_cast<float>(GetAttrib().GetColor()));
        db.SetMarkerSymbol("*");
        db.InsertMarker(ZVGPoint{0, 0, 0});
        if (type_ != kPoint) db.InsertLine(ZVGPoint{0, 0, 0}, G(target_));
        // With the target on the light there is no axis to draw a circle around.
        if (type_ == kSpot && target_.Magnitude() > 0) {
            for (const bool outer : {true, false}) {
                const double radius = ConeRadius(outer);
                // Written as a negation so that a NaN radius is skipped along with zero and
                // negative ones.
                if (!(radius > 0)) continue;
                // u and w are at right angles to each other and to the target direction, both as
                // long as the radius. The cross product also carries the length of the target,
                // hence w is normalized before it is scaled.
                const ZVCoord u = Orthogonal(target_) * radius;
                ZVCoord w = u.Cross(target_);
                w.Normalize();
                w *= radius;
                // Two half circles close the outline: from +u through +w to -u, then back through
                // -w.
                db.InsertCircularArc(G(target_ + u), G(target_ + w), G(target_ - u));
                db.InsertCircularArc(G(target_ - u), G(target_ - w), G(target_ + u));
            }
        }
        // The subsegment confines the light's own colour to the "O" marker; the star, line and
        // outlines keep the entity's colour index.
        db.OpenSegment("Colors");
        db.SetColorByValue("geometry, lights", r, g, b);
        db.SetMarkerSymbol("O");
        db.InsertMarker(ZVGPoint{0, 0, 0});
        db.CloseSegment();
    }
    db.CloseSegment();
    return 0;
}

std::string ZVLight::GetTypeString() const { return ZVWinApp::LoadString(59394); }

int ZVLight::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    // Construction-plane display coordinates are the world ones until construction planes display.
    const ZVCoord p = GetWorldCoord();
    AddVerifyValues(text, 588, 548, 10, p, line);
    AddVerifyValues(text, 589, 551, 10, p, line);
    return 0;
}

int ZVLight::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("ZVLight", item);
    ZVEntity::AddToTree(node, row);
    node->InsertItem("Type", row, static_cast<int>(type_));
    node->InsertItem("Outer Size", row, outerSize_);
    node->InsertItem("Outer Units", row, static_cast<int>(outerUnits_));
    node->InsertItem("Inner Size", row, innerSize_);
    node->InsertItem("Inner Units", row, static_cast<int>(innerUnits_));
    node->InsertItem("Concentration", row, concentration_);
    node->AddToTree(target_, node->InsertItem("Target", row));
    return 0;
}

int ZVLight::XForm(const ZVMatrix& world, ZVS::XFormType, std::vector<ZVCoord>* points,
                   std::vector<ZVCoord>* points2) {
    ZVCoord p = GetWorldCoord();
    // The old world position is appended to points and the new one to points2; neither vector is
    // cleared.
    if (points) points->push_back(p);
    world.Multiply(p);
    if (points2) points2->push_back(p);
    ZVBase::FromWorld(p);
    // Must precede SetMatrix, so that undo gets the old matrix back.
    backup_matrix();
    ZVMatrix m;
    m.Translate(p);
    SetMatrix(m);
    return 0;
}

int ZVLight::LocalEvaluate(bool, bool, int segment, double, ZVCoord* point, ZVCoord* d1, ZVCoord* d2,
                           ZVCoord* d3) const {
    // A wrong segment number returns before any output is written.
    if (segment != 1) return kZVBadSegment;
    // A point has no extent, so the parameter is ignored and the derivatives are zero; outputs
    // passed as null are skipped.
    for (ZVCoord* p : {point, d1, d2, d3})
        if (p) *p = ZVCoord(0, 0, 0);
    return 0;
}

Events ZVLight::Move(const ZVCoord& pick) {
    return ZVEntityMoves::Run(*this, ZVEntityMoves::Kind::Light, pick);
}
