/*
 * Draws, bursts, transforms and stores a circular arc given by centre, radius, start angle and
 * sweep, and the leader arc that adds an arrowhead to it. Local helpers do the geometry, and the
 * member functions hand them the fields. The leader arc handles the arc first and its arrow
 * second, an order that also fixes the layout of the stream. Old records set static display values
 * shared by all witness arcs and overwritten by the next such read; they are separate from those
 * of the witness lines.
 */
#include "entities/text/ZVWitnessArc.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayInsert.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntityAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <cmath>
#include <memory>

unsigned char ZVWitnessArc::s_ucLastColor = 0;
unsigned char ZVWitnessArc::s_ucLastPen = 1;
bool ZVWitnessArc::s_bLastDisplayed = false;

namespace {

// The arcs of the components: a circular arc about `centre` in its XY plane.
void InsertArc(const ZVCoord& centre, double radius, double start, double delta) {
    // HC_Insert_Arc is given no centre, so the placement matrix carries it.
    ZVMatrix placement;
    placement.Translate(centre);
    HC_Insert_Arc(placement, radius, start, delta);
}

void BurstArc(const ZVCoord& centre, double radius, double start, double delta, const ZVEntityAttrib& attributes,
              const ZVMatrix& m, ZVStore& store, ZVAtomSet<ZVEntity>& set) {
    set.insert(static_cast<ZVEntity*>(
        store.adopt(std::make_unique<ZVArc>(nullptr, attributes, m, centre, radius, start, delta))));
}

// The centre, start angle and radius after m; the sweep stays.
void XFormArc(const ZVMatrix& m, ZVCoord& centre, double& radius, double& start) {
    m.Multiply(centre);
    // The start angle is turned into a unit direction, transformed, and read back as an angle. A
    // quarter turn about Z takes start 0 from (1, 0) to (0, 1), which is the new start.
    ZVCoord d(std::cos(start), std::sin(start), 0);
    m.VectorMultiply(d);
    start = ZVMath::atan3(d.y(), d.x());
    // The new radius is the length of the transformed vector (radius, 0, 0), so a uniform scale of
    // 2 makes 3 into 6. Only what the matrix does along X counts, and the result is never
    // negative.
    ZVCoord r(radius, 0, 0);
    m.VectorMultiply(r);
    radius = std::sqrt(r.x() * r.x() + r.y() * r.y() + r.z() * r.z());
}

}  // namespace

void ZVWitnessArc::SetStartAngle(double a) { start_ = ZVMath::Normalize(a); }
void ZVWitnessArc::SetDeltaAngle(double a) { delta_ = ZVMath::Normalize(a); }

// Angles are stored without the normalising that SetStartAngle and SetDeltaAngle apply, so a
// caller who needs them in range must normalise first.
void ZVWitnessArc::SetValues(const ZVCoord& centre, double radius, double start, double delta) {
    centre_ = centre;
    radius_ = radius;
    start_ = start;
    delta_ = delta;
}

void ZVWitnessArc::GetValues(ZVCoord& centre, double& radius, double& start, double& delta) const {
    centre = centre_;
    radius = radius_;
    start = start_;
    delta = delta_;
}

int ZVWitnessArc::AddToHDB() const {
    // Written as a negated comparison so that a NaN radius is turned away too.
    if (!(radius_ >= 1e-8)) return 0;
    InsertArc(centre_, radius_, start_, delta_);
    return 0;
}

void ZVWitnessArc::BurstTo(const ZVEntityAttrib& attributes, const ZVMatrix& m, ZVStore& store,
                           ZVAtomSet<ZVEntity>& set) const {
    // The 1e-8 radius limit belongs to drawing only; bursting makes the arc whatever its radius.
    BurstArc(centre_, radius_, start_, delta_, attributes, m, store, set);
}

void ZVWitnessArc::XForm(const ZVMatrix& m) { XFormArc(m, centre_, radius_, start_); }

void ZVWitnessArc::stream(g_stream& s, bool old) {
    // The display values of an old record come before the geometry and must all be read, in this
    // order, for centre_ to start at the right place. Dropped and ignored values are read only to
    // get past them.
    if (old && s.is_reading()) {
        unsigned char colour = 0, dropped = 0, pen = 0;
        bool colourInherited = false, ignored = false, penInherited = false;
        s << s_bLastDisplayed << colour << dropped << dropped << pen << colourInherited << ignored << ignored
          << penInherited;
        // An inherited colour or pen is reported as 255 in place of the number read.
        s_ucLastColor = colourInherited ? 255 : colour;
        s_ucLastPen = penInherited ? 255 : pen;
    }
    s << centre_ << radius_ << start_ << delta_;
}

int ZVWitnessArc::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    node->AddToTree(centre_, node->InsertItem("Center", item));
    node->InsertItem("Radius", item, radius_);
    node->InsertItem("Start Angle", item, start_);
    node->InsertItem("Delta Angle", item, delta_);
    return 0;
}

void ZVLeaderArc::AlignArrowhead(double length, bool backwards) {
    const ZVCoord& tip = arrow_.GetPoint();
    double a0 = std::atan2(tip.y(), tip.x());
    // The angle whose tangent is length over radius, slightly less than the true arc angle: length
    // 1 on radius 10 gives about 0.0997, not 0.1. Using atan2 avoids a division when the radius is
    // 0.
    const double a = std::atan2(length, radius_);
    a0 = backwards ? a0 - a : a0 + a;
    ZVCoord p;
    ZVMath::PointAtAngleDist(centre_, a0, radius_, p);
    arrow_.SetAngle(ZVMath::atan3(tip.y() - p.y(), tip.x() - p.x()));
}

void ZVLeaderArc::BurstTo(unsigned char style, double size, const ZVEntityAttrib& attributes, const ZVMatrix& m,
                          ZVStore& store, ZVAtomSet<ZVEntity>& set) const {
    ZVWitnessArc::BurstTo(attributes, m, store, set);
    arrow_.BurstTo(style, size, attributes, m, store, set);
}

// Hides the base version and is not virtual, so a call through a ZVWitnessArc reference would
// leave the arrow where it was.
void ZVLeaderArc::XForm(const ZVMatrix& m) {
    ZVWitnessArc::XForm(m);
    arrow_.XForm(m);
}

void ZVLeaderArc::stream(g_stream& s, bool old) {
    ZVWitnessArc::stream(s, old);
    arrow_.stream(s, old);
}

int ZVLeaderArc::AddToTree(ZVDoctorNode* node, int item) const {
    ZVWitnessArc::AddToTree(node, item);
    return arrow_.AddToTree(node, item);
}
