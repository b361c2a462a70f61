/*
 * Finds and keeps the point where two entities cross. The constructor without a point, the setters
 * and changes of either entity all lead to Update, which lets BeginUpdate decide whether to go on,
 * runs ZVMathEntity::Intersect and hands the result to Computed, which tells the owner. A failed
 * search ends in Forget, so the setters call Update as their last step.
 */
#include "entities/locations/ZVIntersectLoc.h"

#include "entities/object/ZVEntity.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/construct/ZVMathEntity.h"
#include "platform/objstore/g_stream.h"

ZVIntersectLoc::ZVIntersectLoc() = default;

ZVIntersectLoc::ZVIntersectLoc(const zv_ptr<ZVEntity>& first, const zv_ptr<ZVEntity>& second, int segment1,
                               int segment2, double parameter1, double parameter2, ZVDrawInst* instance,
                               ZVBase* owner)
    : zv_stored(instance, owner), segment1_(segment1), segment2_(segment2), param1_(parameter1),
      param2_(parameter2) {
    // Assigned in the body so that the kPtrDependency initialisers of both members still apply.
    first_ = first;
    second_ = second;
    // InitDrawInst fills only an empty instance: the one passed in wins, then that of the first
    // entity, then that of the second.
    InitDrawInst(first_.get());
    InitDrawInst(second_.get());
    Update(nullptr);
}

ZVIntersectLoc::ZVIntersectLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& first, const zv_ptr<ZVEntity>& second,
                               int segment1, int segment2, double parameter1, double parameter2,
                               ZVDrawInst* instance, ZVBase* owner)
    : ZVIntersectLoc(point, ZVCoord(0, 0, 0), first, second, segment1, segment2, parameter1, parameter2, instance,
                     owner) {}

ZVIntersectLoc::ZVIntersectLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& first,
                               const zv_ptr<ZVEntity>& second, int segment1, int segment2, double parameter1,
                               double parameter2, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(point, offset, instance, owner), segment1_(segment1), segment2_(segment2), param1_(parameter1),
      param2_(parameter2) {
    first_ = first;
    second_ = second;
    InitDrawInst(first_.get());
    InitDrawInst(second_.get());
}

void ZVIntersectLoc::stream(g_stream& s) {
    ZVLocation::stream(s);
    // Reading and writing share this line, so its order is the stored layout. The segments and
    // parameters are included so that a reloaded location resumes its search from the same
    // crossing.
    s << first_ << second_ << segment1_ << segment2_ << param1_ << param2_ << is3D_ << plane_;
}

void ZVIntersectLoc::initialize() {
    ZVLocation::initialize();
    AdoptReferences({&first_, &second_});
}

void ZVIntersectLoc::Update(const ZVBase* changed) {
    if (!BeginUpdate(changed, {&first_, &second_})) return;
    // The search starts from the last crossing found (segments too, for curves of several pieces)
    // and stores the new one.
    ZVCoord p;
    // Working copies, so that a failed search leaves the members as they were.
    int s1 = segment1_, s2 = segment2_;
    double t1 = param1_, t2 = param2_;
    // In the model: a view that shows the location places it on its sheet.
    if (ZVMathEntity::Intersect(first_, nullptr, second_, nullptr, p, s1, t1, s2, t2, true,
                                is3D_ ? nullptr : &plane_) != 0) {
        Forget();
        return;
    }
    // Stored before Computed, because that call tells the owner, which may read them at once.
    // After a crossing at segment 2, parameter 0.1, the next search begins there.
    segment1_ = s1, segment2_ = s2, param1_ = t1, param2_ = t2;
    Computed(p);
}

bool ZVIntersectLoc::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVLocation::OnAddToDocument(doc)) return false;
    Register(first_);
    Register(second_);
    return true;
}

ZVLocation::Result ZVIntersectLoc::GetStatus() const { return KindStatus({&first_, &second_}); }

void ZVIntersectLoc::SetFirstEntity(const zv_ptr<ZVEntity>& entity) {
    Retarget(first_, entity);
    Update(nullptr);
}

void ZVIntersectLoc::SetSecondEntity(const zv_ptr<ZVEntity>& entity) {
    Retarget(second_, entity);
    Update(nullptr);
}

void ZVIntersectLoc::SetEntities(const zv_ptr<ZVEntity>& first, const zv_ptr<ZVEntity>& second) {
    // Both pointers change before the single Update, so a new entity is not intersected with an
    // old one on the way.
    Retarget(first_, first);
    Retarget(second_, second);
    Update(nullptr);
}

void ZVIntersectLoc::ReplaceEntities(const zv_ptr_map_base& map) {
    // Both at once: a crossing of one copy with one original need not exist.
    zv_ptr_base first = first_, second = second_;
    // first and second start as the present pointers and are overwritten only on a match: with
    // just the second entity in the map, the first is kept. Both lookups run before the test, so a
    // match on one cannot skip the other.
    const bool one = Replacement(map, first_, first);
    const bool two = Replacement(map, second_, second);
    if (one || two) SetEntities(zv_ptr<ZVEntity>(first), zv_ptr<ZVEntity>(second));
}

void ZVIntersectLoc::Set2DIntersection(const ZVMatrix& plane) {
    // There is no early return for a location that is already 2D, as the plane may differ.
    backup();
    is3D_ = false;
    plane_ = plane;
    Update(nullptr);
}

void ZVIntersectLoc::Set3DIntersection() {
    if (is3D_) return;
    backup();
    is3D_ = true;
    // Update passes no plane in 3D, so the old one is dropped.
    plane_ = ZVMatrix();
    Update(nullptr);
}

void ZVIntersectLoc::AddKindRows(ZVDoctorNode* node, int row) const {
    node->InsertItem("Segment 1", row, static_cast<int>(segment1_));
    node->InsertItem("Segment 2", row, static_cast<int>(segment2_));
    node->InsertItem("Parameter 1", row, param1_);
    node->InsertItem("Parameter 2", row, param2_);
    node->InsertItem("First Entity", row, ZVDoctorNode::TreeText(first_.CastToGAtom()).c_str());
    node->InsertItem("Second Entity", row, ZVDoctorNode::TreeText(second_.CastToGAtom()).c_str());
}
