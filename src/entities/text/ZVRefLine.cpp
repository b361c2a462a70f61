/*
 * Carries out the drawing, bursting, transforming and streaming of the reference line and arc.
 * Neither class is an entity: each holds plain values, and BurstTo builds a real ZVLine or ZVArc
 * from them. The store adopts that new entity, and the caller's set receives a pointer to it.
 */
#include "entities/text/ZVRefLine.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayInsert.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntityAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <cmath>
#include <memory>

int ZVRefLine::AddToHDB() const {
    HC_Insert_Line(start_, end_);
    return 0;
}

void ZVRefLine::BurstTo(const ZVEntityAttrib& attributes, const ZVMatrix& m, ZVStore& store,
                        ZVAtomSet<ZVEntity>& set) const {
    set.insert(static_cast<ZVEntity*>(store.adopt(std::make_unique<ZVLine>(nullptr, attributes, m, start_, end_))));
}

void ZVRefLine::XForm(const ZVMatrix& m) {
    m.Multiply(start_);
    m.Multiply(end_);
}

// The same statement reads and writes, so the order of the values is the stored layout.
void ZVRefLine::stream(g_stream& s) { s << start_ << end_; }

int ZVRefLine::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("RefLine", item);
    node->AddToTree(start_, node->InsertItem("Start Point", row));
    node->AddToTree(end_, node->InsertItem("End Point", row));
    return 0;
}

void ZVRefArc::SetValues(const ZVCoord& centre, double radius, double start, double delta) {
    centre_ = centre;
    radius_ = radius;
    start_ = start;
    delta_ = delta;
}

bool ZVRefArc::Closed() const {
    // RoundAngle changes its argument, so it works on a copy and the stored delta stays as given.
    double a = delta_;
    ZVMath::RoundAngle(a);
    return ZVMath::CompareToZero(a) == 0;
}

int ZVRefArc::AddToHDB() const {
    ZVMatrix placement;
    placement.Translate(centre_);
    HC_Insert_Arc(placement, radius_, start_, delta_);
    return 0;
}

void ZVRefArc::BurstTo(const ZVEntityAttrib& attributes, const ZVMatrix& m, ZVStore& store,
                       ZVAtomSet<ZVEntity>& set) const {
    set.insert(static_cast<ZVEntity*>(
        store.adopt(std::make_unique<ZVArc>(nullptr, attributes, m, centre_, radius_, start_, delta_))));
}

void ZVRefArc::XForm(const ZVMatrix& m) {
    m.Multiply(centre_);
    // The start angle is carried as a unit direction: with start 0, a quarter turn about Z gives
    // (0, 1) and so a start of pi/2. VectorMultiply is used because a direction must not pick up
    // the translation.
    ZVCoord d(std::cos(start_), std::sin(start_), 0);
    m.VectorMultiply(d);
    start_ = ZVMath::atan3(d.y(), d.x());
    // The new radius is the length of the transformed vector (radius, 0, 0), so a uniform scale of
    // 2 takes 3 to 6.
    ZVCoord r(radius_, 0, 0);
    m.VectorMultiply(r);
    radius_ = std::sqrt(r.x() * r.x() + r.y() * r.y() + r.z() * r.z());
}

void ZVRefArc::stream(g_stream& s) { s << centre_ << radius_ << start_ << delta_; }

int ZVRefArc::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("RefArc", item);
    node->AddToTree(centre_, node->InsertItem("Center", row));
    node->InsertItem("Radius", row, radius_);
    node->InsertItem("Start Angle", row, start_);
    node->InsertItem("Delta Angle", row, delta_);
    return 0;
}
