/*
 * Follows a path of IDs through nested part references to one entity and keeps the result for
 * later calls. GetStatus does the walk and fills chain_ and entity_; the entity, coordinate,
 * matrix and attribute calls go through it first and stop early when the path fails. Listen ties
 * the reference to the objects it cached, and OnEntityLose drops the cache and sets the suppressed
 * flag when one of them is lost. After an edit, the next GetStatus walks again where the cache was
 * cleared or no longer fits the IDs.
 */
#include "entities/object/ZVIndirectEntRef.h"

#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVPartReference.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <algorithm>

namespace {
ZVEntity* EntityOf(ZVPartReference* partRef) {
    return partRef ? &partRef->AsEntity() : nullptr;
}
ZVPartReference* PartRefOf(const g_ptr<ZVEntity>& p) {
    return ZVPartReference::Of(p.get());
}
}  // namespace

// Neither this constructor nor the one with a parent calls add_reference on the head;
// OnAddToDocument and SetPartRef do that.
ZVIndirectEntRef::ZVIndirectEntRef(ZVPartReference* partRef, const std::vector<std::uint32_t>& ids)
    : ids_(ids) {
    partRef_.set_raw(EntityOf(partRef));
}

ZVIndirectEntRef::ZVIndirectEntRef(ZVBase* parent, ZVPartReference* partRef,
                                   const std::vector<std::uint32_t>& ids)
    : zv_stored(parent), ids_(ids) {
    partRef_.set_raw(EntityOf(partRef));
}

// get_even_ghost carries over a head that is currently a ghost, so the copy names the same head as
// its source.
ZVIndirectEntRef::ZVIndirectEntRef(const ZVIndirectEntRef& other) : zv_stored(other), ids_(other.ids_) {
    partRef_.set_raw(other.partRef_.get_even_ghost());
}

// Without this the cached entities would keep an ext-ref entry for a reference that no longer
// exists.
ZVIndirectEntRef::~ZVIndirectEntRef() { ClearCache(); }

ZVIndirectEntRef* ZVIndirectEntRef::Copy() const {
    ZVStore* store = molecule();
    return store ? downcast(store->adopt(copy())) : nullptr;
}

void ZVIndirectEntRef::stream(g_stream& s) {
    ZVEntRef::stream(s);
    s << partRef_;
    std::uint32_t count = static_cast<std::uint32_t>(ids_.size());
    s << count;
    if (s.is_reading()) {
        // Each ID takes at least one byte: a count beyond what is left is a damaged record.
        if (!s.holds(count)) {
            s.fail("an entity reference holds an impossible number of IDs");
            return;
        }
        // The cached chain belongs to the old IDs and has to go before they are replaced.
        ClearCache();
        ids_.assign(count, 0);
    }
    for (std::uint32_t& id : ids_) s << id;
}

ZVPartReference* ZVIndirectEntRef::GetPartRef() const {
    return PartRefOf(partRef_);
}

// ---- listening to the atoms of the resolved chain

namespace {
// The context names the reference by store and serial, never by address: a callback that
// outlives the reference finds nothing and does nothing.
void* ContextOf(const GAtom* ref) {
    // The store number sits from bit 40 up and the serial below it: store 3 with serial 5 gives (3
    // << 40) | 5, which RefOf splits back into 3 and 5. This holds for serials under 2^40.
    const std::uint64_t store = ref->molecule() ? ref->molecule()->number() : 0;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>((store << 40) | ref->serial()));
}
ZVIndirectEntRef* RefOf(void* context) {
    const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(context));
    ZVStore* store = ZVStore::from_number(static_cast<std::uint32_t>(v >> 40));
    GAtom* a = store ? store->atom(v & ((1ull << 40) - 1)) : nullptr;
    return a && !a->is_ghost() ? ZVIndirectEntRef::downcast(a) : nullptr;
}
}  // namespace

void ZVIndirectEntRef::Listen(GAtom* atom) const {
    auto* self = const_cast<ZVIndirectEntRef*>(this);
    if (ZVEntity* e = ZVEntity::downcast(atom)) e->add_ext_ref(self);
    if (!molecule() || !atom->molecule()) return;
    // Lose callbacks cannot be taken back: register each atom once, and ignore calls for atoms
    // that are no longer cached.
    const std::uint64_t key = (static_cast<std::uint64_t>(atom->molecule()->number()) << 40) | atom->serial();
    if (listening_.insert(key).second) atom->add_lose_callback(&LoseCallback, ContextOf(this));
}

// Takes back only the ext-ref entry; the lose callback stays registered, and OnEntityLose ignores
// it once the atom is out of the cache.
void ZVIndirectEntRef::Unlisten(GAtom* atom) const {
    if (ZVEntity* e = ZVEntity::downcast(atom)) e->remove_ext_ref(const_cast<ZVIndirectEntRef*>(this));
}

void ZVIndirectEntRef::ClearCache() const {
    // The atoms are unlistened while the pointers still lead to them; emptying the cache first
    // would leave their ext-ref entries behind.
    for (auto& p : chain_)
        if (GAtom* a = p.get()) Unlisten(a);
    if (GAtom* e = entity_.get()) Unlisten(e);
    chain_.clear();
    entity_.set_raw(nullptr);
}

void ZVIndirectEntRef::LoseCallback(GAtom* lost, void*, void* context) {
    if (ZVIndirectEntRef* ref = RefOf(context)) ref->OnEntityLose(lost);
}

void ZVIndirectEntRef::OnEntityLose(GAtom* lost) const {
    bool cached = entity_.get_even_ghost() == lost;
    for (const auto& p : chain_) cached = cached || p.get_even_ghost() == lost;
    if (!cached) return;
    ClearCache();
    if (!suppressed_) {
        suppressed_ = true;
        NotifyOwner();
    }
}

void ZVIndirectEntRef::NotifyOwner() const {
    ZVBase* owner = Parent();
    if (!owner) return;
    if (ZVDocumentContext* doc = CachedDocumentContext(); doc && doc->IsDestroying()) return;
    // Associative locations and dimensions take the suppressed state themselves once they
    // exist; every other owner recomputes when the reference is usable again.
    if (!suppressed_) owner->Update(nullptr);
}

void ZVIndirectEntRef::Unsuppress() const {
    if (!suppressed_) return;
    suppressed_ = false;
    NotifyOwner();
}

// ---- resolving

int ZVIndirectEntRef::GetStatus() {
    ZVPartReference* head = PartRefOf(partRef_);
    if (!head || ids_.empty()) {
        ClearCache();
        return CannotFollow;
    }
    // A full cache holds one nested reference for each ID but the last: three IDs need a chain of
    // two. AppendID relies on this test, since it does not clear the cache itself: adding a third
    // ID to two leaves a chain of one, which no longer fits. Empty IDs have returned above, so the
    // subtraction cannot wrap.
    bool intact = chain_.size() == ids_.size() - 1;
    for (const auto& p : chain_) intact = intact && p.get() != nullptr;
    if (!intact) ClearCache();
    if (entity_.get()) return Reached;
    ClearCache();
    ZVPartReference* p = head;
    // With IDs {12, 7} the head is asked for 12, which must be a part reference and joins the
    // chain; that reference is then asked for 7, which becomes entity_. A failure on the way
    // empties the half-built chain before its status is returned.
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        ZVEntity* found = nullptr;
        if (const int r = p->GetRefEnt(ids_[i], found); r != 0) {
            ClearCache();
            return r;
        }
        if (i + 1 == ids_.size()) {
            entity_.set_raw(found);
            Listen(found);
            return Reached;
        }
        ZVPartReference* nested = ZVPartReference::Of(found);
        if (!nested) {
            ClearCache();
            return CannotFollow;
        }
        chain_.emplace_back(found, 2);
        Listen(found);
        p = nested;
    }
    return CannotFollow;
}

int ZVIndirectEntRef::GetEntity(ZVEntity*& out) {
    const int r = GetStatus();
    out = r == Reached ? entity_.get() : nullptr;
    return r;
}

int ZVIndirectEntRef::GetEntity(const ZVEntity*& out) {
    ZVEntity* e = nullptr;
    const int r = GetEntity(e);
    out = e;
    return r;
}

bool ZVIndirectEntRef::operator==(const ZVEntRef& other) const {
    const ZVIndirectEntRef* o = downcast(&other);
    return o && partRef_.same_target(o->partRef_) && ids_ == o->ids_;
}

// Orders by the head's serial, then its store number, then the number of IDs, then the first ID
// that differs: with the same head, {9} comes before {1, 2} because it is shorter. References of
// another type go to the base comparison.
int ZVIndirectEntRef::compare(const ZVEntRef* other) const {
    const ZVIndirectEntRef* o = downcast(other);
    if (!o) return ZVEntRef::compare(other);
    const GAtom* a = partRef_.get_even_ghost();
    const GAtom* b = o->partRef_.get_even_ghost();
    if (a != b) {
        // By the heads' store order, like every other ordering of the program.
        const std::uint64_t sa = a ? a->serial() : 0, sb = b ? b->serial() : 0;
        if (sa != sb) return sa < sb ? -1 : 1;
        const std::uint32_t na = a && a->molecule() ? a->molecule()->number() : 0;
        const std::uint32_t nb = b && b->molecule() ? b->molecule()->number() : 0;
        if (na != nb) return na < nb ? -1 : 1;
    }
    if (ids_.size() != o->ids_.size()) return ids_.size() < o->ids_.size() ? -1 : 1;
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] != o->ids_[i]) return ids_[i] < o->ids_[i] ? -1 : 1;
    return 0;
}

// ---- changing the chain

void ZVIndirectEntRef::SetPartRef(ZVPartReference* partRef) {
    backup();
    ClearCache();
    ZVEntity* head = EntityOf(partRef);
    partRef_.set(head);
    if (head) head->add_reference(this);
}

void ZVIndirectEntRef::SetIDs(const std::vector<std::uint32_t>& ids) {
    backup();
    ClearCache();
    ids_ = ids;
}

void ZVIndirectEntRef::AppendID(std::uint32_t id) {
    backup();
    ids_.push_back(id);
}

// The cache has to be cleared here: the number of IDs stays the same, so GetStatus would find the
// chain intact and return the old entity. With no IDs there is nothing to replace and the call
// does nothing.
void ZVIndirectEntRef::SetToEntity(std::uint32_t id) {
    if (ids_.empty()) return;
    ids_.back() = id;
    ClearCache();
}

int ZVIndirectEntRef::SetToEntity(const ZVEntity* entity) {
    if (entity) SetToEntity(entity->GetID());
    return 0;
}

bool ZVIndirectEntRef::SetToParentEntity() {
    ZVEntity* target = nullptr;
    if (GetEntity(target) != Reached || !target) return false;
    // A parent inside the same part only swaps the last ID. Without one the path steps out a
    // level: {12, 7, 40} becomes {12, 7}, so the part reference 7 is now the target. A single ID
    // cannot be dropped, as an empty path does not resolve.
    if (ZVEntity* parent = target->GetParentEntity()) {
        SetToEntity(parent->GetID());
        return true;
    }
    if (ids_.size() < 2) return false;
    ids_.pop_back();
    ClearCache();
    return true;
}

ZVIndirectEntRef* ZVIndirectEntRef::ParentEntityCopy() const {
    ZVIndirectEntRef* c = Copy();
    if (!c) return nullptr;
    if (!c->SetToParentEntity()) {
        g_forget(c);
        return nullptr;
    }
    return c;
}

void ZVIndirectEntRef::GetPartRefs(std::vector<ZVPartReference*>& out) {
    out.clear();
    if (GetStatus() != Reached) return;
    out.push_back(PartRefOf(partRef_));
    for (const auto& p : chain_) out.push_back(PartRefOf(p));
}

// Moves the first cached nested reference into the head and drops the first ID with it, so the
// chain still has one entry fewer than the IDs and entity_ stays usable. With IDs {12, 7}, the
// entity found for 12 becomes the head and {7} remains. A path of one ID has an empty chain and is
// left alone.
void ZVIndirectEntRef::RemoveHead() {
    if (GetDocument() || GetStatus() != Reached || chain_.empty()) return;
    backup();
    ZVEntity* next = chain_.front().get();
    partRef_.set(next);
    ids_.erase(ids_.begin());
    chain_.erase(chain_.begin());
}

// ---- coordinates and attributes through the chain

int ZVIndirectEntRef::ToLocalCoords(ZVCoord& p) {
    if (const int r = GetStatus(); r != Reached) return r;
    // Points go from the innermost reference outwards, so the chain is walked backwards and the
    // head comes last; FromLocalCoords has to take exactly the opposite order.
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) (*it)->ToWorld(p);
    partRef_->ToWorld(p);
    return Reached;
}

int ZVIndirectEntRef::FromLocalCoords(ZVCoord& p) {
    if (const int r = GetStatus(); r != Reached) return r;
    partRef_->FromWorld(p);
    for (auto& q : chain_) q->FromWorld(p);
    return Reached;
}

int ZVIndirectEntRef::ToLocal(ZVMatrix& m) {
    if (const int r = GetStatus(); r != Reached) return r;
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) (*it)->GetNetMatrix(m);
    partRef_->GetNetMatrix(m);
    return Reached;
}

int ZVIndirectEntRef::FromLocal(ZVMatrix& m) {
    ZVMatrix n;
    if (const int r = ToLocal(n); r != Reached) return r;
    n.Invert();
    m *= n;
    return Reached;
}

void ZVIndirectEntRef::GetNetHighlightedAttrib(ZVBasicAttrib& normal, ZVBasicAttrib& highlighted) {
    if (GetStatus() != Reached) return;
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it)
        PartRefOf(*it)->GetNetHighlightedAttrib(normal, highlighted);
    PartRefOf(partRef_)->GetNetHighlightedAttrib(normal, highlighted);
}

// ---- document and changes

bool ZVIndirectEntRef::OnAddToDocument(ZVDocumentContext* doc) {
    ZVBase::OnAddToDocument(doc);
    if (ZVEntity* head = partRef_.get()) head->add_reference(this);
    return true;
}

void ZVIndirectEntRef::Update(const ZVBase* changed) {
    ZVBase* owner = Parent();
    // The head is a part reference of this part, so its change goes straight to the owner without
    // the undo test below.
    if (changed && changed == partRef_.get()) {
        if (owner) owner->Update(nullptr);
        return;
    }
    ZVDocumentContext* doc = GetDocumentContext();
    // A change made in another part must not enter this part's undo history: the owner keeps its
    // result and is marked out of date instead.
    if (!doc || doc->CanUndoRedo(true) || doc->CanUndoRedo(false) || ZVWinApp::DBLocked()) {
        if (!suppressed_) {
            suppressed_ = true;
            NotifyOwner();
        }
        return;
    }
    suppressed_ = false;
    if (owner) {
        owner->Update(nullptr);
        doc->NoteState(true);
        doc->PurgeUndo(true);
    }
}

// Shows the cache as it stands and does not resolve, so a reference that was not yet followed
// lists no other references.
int ZVIndirectEntRef::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    if (const ZVEntity* head = partRef_.get())
        node->InsertItem("LocalRef", item, ZVDoctorNode::TreeText(head).c_str());
    const int chain = node->InsertItem("ID Chain", item);
    for (std::size_t i = 0; i < ids_.size(); ++i)
        node->InsertItem(std::to_string(i), chain, static_cast<unsigned long>(ids_[i]));
    const int others = node->InsertItem("Other Refs", item);
    for (const auto& p : chain_) node->InsertItem("Ref", others, ZVDoctorNode::TreeText(p.get()).c_str());
    node->InsertItem("Referenced Entity", item, ZVDoctorNode::TreeText(entity_.get()).c_str());
    return 0;
}
