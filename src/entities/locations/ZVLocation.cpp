/*
 * Holds what points that owners hang on have in common: storage, drawing instance, status and the
 * frame around a recomputation. A recomputing kind's Update first calls BeginUpdate, which filters
 * the change, checks the followed pointers and records undo. The kind then computes and ends
 * either in Computed, which stores the point and tells the owner, or in Forget, which deletes the
 * location. Retarget keeps pointer, registration and drawing instance in step. The suppressed_
 * flag overrides the reported status until a completed update clears it.
 */
#include "entities/locations/ZVLocation.h"

#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

namespace {
// The instance as the entity it also is (the pointer is kept as that).
ZVBase* AsBase(ZVDrawInst* instance) { return ZVDrawInstView::EntityOf(instance); }
}  // namespace

ZVLocation::ZVLocation() = default;
// The constructors only store the instance; the explicit add_reference to it waits for
// OnAddToDocument.
ZVLocation::ZVLocation(ZVDrawInst* instance, ZVBase* owner) : zv_stored(owner) { drawInst_.set_raw(AsBase(instance)); }
ZVLocation::ZVLocation(const ZVCoord& point, ZVDrawInst* instance, ZVBase* owner) : zv_stored(owner), point_(point) {
    drawInst_.set_raw(AsBase(instance));
}
ZVLocation::ZVLocation(const ZVCoord& point, const ZVCoord& offset, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(owner), point_(point), offset_(offset) {
    drawInst_.set_raw(AsBase(instance));
}
ZVLocation::ZVLocation(const ZVLocation& other)
    : zv_stored(other), point_(other.point_), offset_(other.offset_), suppressed_(other.suppressed_) {
    drawInst_.set_raw(other.drawInst_.get());
}

ZVLocation& ZVLocation::operator=(const ZVLocation& other) {
    if (this != &other) {
        ZVBase::operator=(other);
        point_ = other.point_;
        offset_ = other.offset_;
        drawInst_.set_raw(other.drawInst_.get());
        suppressed_ = other.suppressed_;
    }
    return *this;
}

void ZVLocation::stream(g_stream& s) {
    ZVBase::stream(s);
    s << point_ << offset_ << drawInst_;
    // The flag is not in the stream, so reading over an existing object must not keep its old
    // value.
    if (s.is_reading()) suppressed_ = false;
}

void ZVLocation::Update(const ZVBase*) {
    suppressed_ = false;
    // The owner receives this location as the changed object, whatever caused the update.
    if (ZVBase* owner = Parent()) owner->Update(this);
}

void ZVLocation::forget(const g_forget_event& event) {
    // Needs an event without via, a pointer that the kind follows and a forgotten object that is
    // an entity. It is worked out before the base class handles the event, and Forget comes last
    // because nothing may run on the location afterwards.
    const bool source = !event.via && event.pointer && Follows(*event.pointer) &&
                        zv_ptr_base::is_entity(event.forgotten);
    ZVBase::forget(event);
    if (source) Forget();
}

ZVDrawInst* ZVLocation::GetDrawInst() const {
    const ZVBase* instance = drawInst_.get();
    return instance ? instance->GetDrawInst() : nullptr;
}

bool ZVLocation::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVBase::OnAddToDocument(doc)) return false;
    // Changes of the view reach the location through the instance's references.
    if (ZVEntity* instance = ZVDrawInstView::EntityOf(GetDrawInst())) (void)instance->add_reference(this);
    return true;
}

void ZVLocation::AddCoordRows(ZVDoctorNode* node, int row, const char* label, const ZVCoord& p) {
    node->AddToTree(p, node->InsertItem(label, row));
}

int ZVLocation::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(type().class_name(), item);
    ZVBase::AddToTree(node, row);
    AddCoordRows(node, row, "Coordinate", point_);
    AddCoordRows(node, row, "Offset", offset_);
    node->InsertItem("Instance", row, ZVDoctorNode::TreeText(drawInst_.get()).c_str());
    AddKindRows(node, row);
    return 0;
}

ZVLocation::Result ZVLocation::GetCoord(ZVCoord& out) const {
    out = point_;
    // Where the view shows it (the stored point stays the model's, so that files keep their
    // meaning); the offset is the sheet's.
    if (const ZVDrawInstView* view = ZVDrawInstView::Of(SeenThrough())) view->ModelPointOnSheet(out);
    // Added after the mapping, so the view does not transform it. Without a view, point (1, 2, 0)
    // and offset (0.5, 0, 0) give (1.5, 2, 0).
    out += offset_;
    return GetStatus();
}

ZVDrawInst* ZVLocation::SeenThrough() const {
    ZVDrawInst* inst = GetDrawInst();
    if (!inst) return nullptr;
    const ZVEntity* seen = SeenEntity();
    // An entity with a layout already lies on a sheet, so its point must not be mapped again.
    return seen && !seen->GetLayout() ? inst : nullptr;
}

ZVLocation::Result ZVLocation::GetStatus() const { return suppressed_ ? Suppressed : Valid; }

void ZVLocation::Offset(const ZVCoord& delta) {
    backup();
    offset_ += delta;
}

void ZVLocation::Suppress(bool on) {
    if (suppressed_ == on) return;
    // Changed before Update runs: if an entity is still unavailable, BeginUpdate calls
    // Suppress(true), and the early return above would swallow that call if the flag were still
    // on.
    suppressed_ = on;
    // The owner hears of a suppression at once; turning it off recomputes, which updates the owner.
    if (on) {
        if (ZVBase* owner = Parent()) owner->OnLocationSuppressed(this);
    } else {
        Update(nullptr);
    }
}

void ZVLocation::SetDrawInst(ZVDrawInst* instance) {
    ZVDrawInst* old = GetDrawInst();
    // Setting the same instance again makes no undo record and leaves its reference alone.
    if (old == instance) return;
    if (ZVEntity* e = ZVDrawInstView::EntityOf(old)) (void)e->remove_reference(this);
    backup();
    drawInst_ = AsBase(instance);
    if (ZVEntity* e = ZVDrawInstView::EntityOf(instance)) (void)e->add_reference(this);
}

void ZVLocation::InitDrawInst(ZVEntity* entity) {
    if (entity && !drawInst_.get()) drawInst_.set_raw(AsBase(entity->GetDrawInst()));
}

bool ZVLocation::IsDrawInstValid(const ZVEntity* entity) const {
    // Model geometry may be followed through any instance; sheet geometry only inside the
    // location's own instance (or, without one, only geometry placed on the sheet itself).
    if (!entity || !entity->GetLayout()) return true;
    // Two null instances match, which is the case of geometry placed on the sheet itself.
    return entity->GetDrawInst() == GetDrawInst();
}

ZVLocation::Result ZVLocation::PointerStatus(const zv_ptr_base& p) const {
    if (suppressed_) return Suppressed;
    const int status = p.GetStatus();
    // A code outside 0 to 3 is reported as Lost: 7 gives Lost, while 2 gives NotAvailable.
    return status >= 0 && status <= 3 ? static_cast<Result>(status) : Lost;
}

ZVLocation::Result ZVLocation::KindStatus(std::initializer_list<const zv_ptr_base*> pointers) const {
    if (suppressed_) return Suppressed;
    // The order of the list matters: with the first pointer NotAvailable and the second Lost, the
    // answer is NotAvailable.
    for (const zv_ptr_base* p : pointers)
        if (const Result r = PointerStatus(*p); r != Valid) return r;
    return Valid;
}

bool ZVLocation::BeginUpdate(const ZVBase* changed, std::initializer_list<const zv_ptr_base*> pointers) {
    // A change from an object that none of the pointers leads to is ignored. A null changed skips
    // this test and asks for the update unconditionally.
    if (changed) {
        bool mine = false;
        for (const zv_ptr_base* p : pointers) mine = mine || p->CastToGAtom() == changed;
        if (!mine) return false;
    }
    for (const zv_ptr_base* p : pointers) {
        // The pointer's own status is read instead of PointerStatus, which answers Suppressed for
        // a suppressed location and would keep it from recovering.
        const int status = p->GetStatus();
        // A source that is unavailable or suppressed may come back, so the location is only
        // suppressed; any other status that is not valid leads to Forget.
        if (status == NotAvailable || status == Suppressed) {
            Suppress(true);
            return false;
        }
        if (status != Valid) {
            Forget();
            return false;
        }
    }
    for (const zv_ptr_base* p : pointers) {
        // The casts wait until all pointers have passed the status check.
        const auto* entity = dynamic_cast<const ZVEntity*>(p->CastToGAtom());
        if (!entity) {
            Forget();
            return false;
        }
        // An entity still being built tells of changes before it belongs anywhere.
        if (!entity->Parent()) return false;
        if (!IsDrawInstValid(entity)) {
            Forget();
            return false;
        }
    }
    // Recorded only once all checks have passed, and before the caller changes any member.
    backup();
    return true;
}

void ZVLocation::Computed(const ZVCoord& point) {
    point_ = point;
    // The qualified call matters: a virtual one would re-enter the kind's own Update and recompute
    // without end.
    ZVLocation::Update(nullptr);
}

void ZVLocation::Forget() {
    // Does nothing without a store or on a ghost, so a location not yet in a store survives a
    // failed computation.
    if (ZVStore* store = molecule(); store && !is_ghost()) store->forget(this);
}

void ZVLocation::Register(zv_ptr_base& p) { zv_assoc::Register(*this, p); }

void ZVLocation::Unregister(zv_ptr_base& p) { zv_assoc::Unregister(*this, p); }

void ZVLocation::Retarget(zv_ptr_base& p, const zv_ptr_base& target) {
    backup();
    // Unregister must see the old target and Register the new one, hence the assignment between
    // them.
    Unregister(p);
    p = target;
    Register(p);
    // A target that does not cast to an entity leaves the drawing instance as it is.
    if (auto* entity = dynamic_cast<ZVEntity*>(p.CastToGAtom())) SetDrawInst(entity->GetDrawInst());
}

bool ZVLocation::Replacement(const zv_ptr_map_base& map, const zv_ptr_base& p, zv_ptr_base& out) {
    // A null pointer is refused before the lookup. On either failure out keeps its value, so
    // callers can preset it with the present pointer.
    if (p.value_is_null()) return false;
    const auto it = map.first_find(p);
    if (it == map.end()) return false;
    out = it.second();
    return true;
}

void ZVLocation::AdoptReferences(std::initializer_list<zv_ptr_base*> pointers) {
    // Follows the base class's initialize in each kind that calls it, and takes the members by
    // address so that they can be adopted in place.
    for (zv_ptr_base* p : pointers) zv_assoc::Adopt(*this, *p);
}
