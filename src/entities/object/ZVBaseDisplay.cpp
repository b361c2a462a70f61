// ZVBase: display segments and keys in both display variants.
#include "entities/object/ZVBase.h"

#include "display/ZVBasicAttrib.h"
#include "display/ZVChildSegment.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace gfx = zv_entity_graphics;

namespace {
// User keys: bit 0 the variant, then the serial (32 bits), then the store number. Built from the
// store's numbers, never from an address, so that keys are reproducible and a key that names no
// live object is recognised instead of being followed.
constexpr int kSerialBits = 32;

// Forgets the variant's keys when the graphics tree no longer holds what they name: the segment
// went with an ancestor's, as when undo takes away the level the object had been moved to. True
// when the object is left without a display.
std::atomic<std::uint64_t> placements{0};

bool ForgetLostDisplay(ZVBase& object, bool ref) {
    const long key = object.GetEitherKey(ref);
    if (key == 0 || gfx::DB().KindOf(key) != ZVGKeyKind::None) return false;
    object.RemovedFromHDB(ref);
    return object.GetEitherKey(ref) == 0;
}
}  // namespace

ZVBase::Keys& ZVBase::MutableKeys() {
    if (!keys_) keys_ = std::make_unique<Keys>();
    return *keys_;
}

void ZVBase::SetKeys(bool ref, long segment, long geometry) {
    if (!keys_ && segment == 0 && geometry == 0) return;
    Keys& k = MutableKeys();
    k.segment[ref ? 1 : 0] = segment;
    k.geometry[ref ? 1 : 0] = geometry;
}

long ZVBase::GetEitherKey(bool ref) const {
    const long s = GetSegmentKey(ref);
    return s != 0 ? s : GetGeometryKey(ref);
}

long ZVBase::GenerateKey(bool ref) const {
    const ZVStore* store = molecule();
    if (!store || serial() == 0 || serial() >= (1ull << kSerialBits)) return 0;
    const unsigned long long id = (static_cast<unsigned long long>(store->number()) << kSerialBits) | serial();
    return static_cast<long>((id << 1) | (ref ? 1u : 0u));
}

namespace {
// The live atom of a user key, from its store's table alone: null for other keys and for a ghost.
GAtom* UserKeyAtom(long key) {
    if (key <= 0) return nullptr;
    const unsigned long long id = static_cast<unsigned long long>(key) >> 1;
    const ZVStore* store = ZVStore::from_number(static_cast<std::uint32_t>(id >> kSerialBits));
    return store ? store->live_atom(id & ((1ull << kSerialBits) - 1)) : nullptr;
}

// The object of a user key: null for other keys and for a ghost.
ZVBase* UserKeyObject(long key) {
    return ZVBase::downcast(UserKeyAtom(key));
}
}  // namespace

ZVBase* ZVBase::ConvertHoopsKey(long key) {
    ZVGraphicsDB& db = gfx::DB();
    while (key < -1) {
        const long owner = db.ShowOwner(key);
        if (owner == key || owner == 0 || owner == kZVGFailed) return nullptr;
        key = owner;
    }
    return UserKeyObject(key);
}

void ZVBase::ConvertHoopsKeys(const long* keys, std::size_t count, ZVBase** out) {
    // A run of keys at a time, in two passes. The first reads each key's table entry, asked for
    // some keys ahead, which says by itself whether the atom is live, and only asks for the atom:
    // no read waits on an atom, so that the loads of the whole run are under way together. The
    // second checks each atom's type, at hand by then, and asks for its owner link, which a pass
    // over the objects reads next.
    constexpr std::size_t kSlotsAhead = 16, kRun = 256;
    GAtom* atoms[kRun];
    for (std::size_t from = 0; from < count; from += kRun) {
        const std::size_t n = std::min(kRun, count - from);
        for (std::size_t i = 0; i < n; ++i) {
            if (from + i + kSlotsAhead < count) PrefetchHoopsKey(keys[from + i + kSlotsAhead], false);
            GAtom* atom = UserKeyAtom(keys[from + i]);
            if (atom) __builtin_prefetch(atom);
            atoms[i] = atom;
        }
        for (std::size_t i = 0; i < n; ++i) {
            ZVBase* object = ZVBase::downcast(atoms[i]);
            if (object) __builtin_prefetch(&object->parent_);
            out[from + i] = object;
        }
    }
}

void ZVBase::PrefetchHoopsKey(long key, bool atom) {
    if (key <= 0) return;
    const unsigned long long id = static_cast<unsigned long long>(key) >> 1;
    const ZVStore* store = ZVStore::from_number(static_cast<std::uint32_t>(id >> kSerialBits));
    if (!store) return;
    const std::uint64_t serial = id & ((1ull << kSerialBits) - 1);
    if (!atom)
        store->prefetch_slot(serial);
    else if (const GAtom* a = store->atom(serial))
        __builtin_prefetch(a);
}

long ZVBase::CreateSegment(bool ref) {
    if (const long existing = GetSegmentKey(ref); existing != 0) return existing;
    const long user = GenerateKey(ref);
    if (user == 0) return 0;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenKey() == 0) return 0;
    const long made = db.CreateSegment("");
    if (made == kZVGFailed) return 0;
    if (db.RenumberKey(made, user, true) == kZVGFailed) {
        db.DeleteByKey(made);
        return 0;
    }
    MutableKeys().segment[ref ? 1 : 0] = user;
    if (ref) db.SetUserIndex(28, ZVGUserValue::Int(1));
    return user;
}

long ZVBase::UseGeometryKey(bool ref, long key) {
    ZVGraphicsDB& db = gfx::DB();
    if (const long old = GetGeometryKey(ref); old != 0) {
        db.DeleteByKey(old);
        keys_->geometry[ref ? 1 : 0] = 0;
    }
    if (key == 0 || key == -1) return 0;
    const long user = GenerateKey(ref);
    if (user == 0 || db.RenumberKey(key, user, true) == kZVGFailed) return 0;
    MutableKeys().geometry[ref ? 1 : 0] = user;
    return user;
}

void ZVBase::RemoveFromHDB(bool ref) {
    const long key = GetEitherKey(ref);
    if (key == 0) return;
    RemovedFromHDB(ref);
    ZVGraphicsDB& db = gfx::DB();
    if (db.KindOf(key) != ZVGKeyKind::None) db.DeleteByKey(key);
}

void ZVBase::RemovedFromHDB(bool ref) { SetKeys(ref, 0, 0); }

bool ZVDrawInstView::MergeAttribOverrides(const ZVEntity* e, ZVBasicAttrib& out) const {
    // Inner first, so that an override further out replaces what one further in set.
    bool any = false;
    for (const ZVEntity* at = e; at; at = at->GetParentEntity()) {
        const ZVAttrib* o = FindAttribOverride(at);
        if (!o) continue;
        const auto take = [&any](unsigned char flags, unsigned char value, unsigned char& field) {
            if ((flags & ZVAttrib::kLock) == 0) return;
            field = value;
            any = true;
        };
        take(o->GetColorFlags(), o->GetColor(), out.colour);
        take(o->GetStyleFlags(), o->GetStyle(), out.style);
        take(o->GetWidthFlags(), o->GetWidth(), out.width);
        take(o->GetPenFlags(), o->GetPen(), out.pen);
    }
    return any;
}

long ZVBase::CreateChildSegment(bool ref, const ZVBase* child, const ZVDrawInst* inst) {
    const ZVEntity* entity = child ? child->GetEntityPtr() : nullptr;
    if (!entity) return GetSegmentKey(ref);
    // Inside a drawing instance the entity's attribute segment lives under the instance's own
    // segment, so the same entity can be drawn once per instance.
    // An entity that the instance already shows (a collection) holds its members' segments under
    // the subsegment drawn for it there, so that they take its matrix and attributes.
    const ZVDrawInstView* view = ZVDrawInstView::Of(inst);
    long base = view && GetEntityPtr() ? view->GetDisplayKey(GetEntityPtr()) : 0;
    if (base == 0) base = view ? view->GetDrawSegment(entity) : GetSegmentKey(ref);
    if (base == 0) return 0;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(base) == kZVGFailed) return 0;
    // The instance's own attributes for the entity, when it has any, replace the entity's there.
    ZVBasicAttrib override;
    const bool overridden = view && view->MergeAttribOverrides(entity, override);
    const long key = gfx::CreateSegmentForChild(entity, overridden ? &override : nullptr, nullptr);
    db.CloseSegment();
    return key == kZVGFailed ? 0 : key;
}

void ZVBase::MoveToProperSegment(const ZVDrawInst* inst) {
    MoveToProperSegment(false, inst);
    MoveToProperSegment(true, inst);
}

void ZVBase::MoveToProperSegment(bool ref, const ZVDrawInst* inst) {
    if (ZVBase* p = Parent()) p->MoveChildToProperSegment(ref, this, inst);
}

void ZVBase::MoveChildToProperSegment(bool ref, ZVBase* child, const ZVDrawInst* inst) {
    if (!child) return;
    if (const ZVDrawInstView* view = ZVDrawInstView::Of(inst)) {
        // In a drawing instance what moves is the instance's copy of the entity, never the
        // entity's own display.
        const ZVEntity* entity = child->GetEntityPtr();
        const long copy = entity ? view->GetDisplayKey(entity) : 0;
        if (copy == 0 || gfx::DB().KindOf(copy) == ZVGKeyKind::None) return;
        placements.fetch_add(1, std::memory_order_relaxed);
        const long target = CreateChildSegment(ref, child, inst);
        if (target == 0) return;
        ZVGraphicsDB& db = gfx::DB();
        if (db.ShowOwner(copy) != target) db.MoveByKey(copy, target);
        return;
    }
    // A display lost with another parent's segment (that parent's deletion undone or redone
    // before the child's own change is replayed) has nothing to move: it is drawn again here.
    if (ForgetLostDisplay(*child, ref)) {
        if (!inst && GetSegmentKey(ref) != 0) child->AddToHDB(ref);
        return;
    }
    const long current = child->GetEitherKey(ref);
    if (current == 0) return;
    placements.fetch_add(1, std::memory_order_relaxed);
    const long target = CreateChildSegment(ref, child, inst);
    if (target == 0) return;
    ZVGraphicsDB& db = gfx::DB();
    if (db.ShowOwner(current) == target) return;
    db.MoveByKey(current, target);
}

std::uint64_t ZVBase::DisplayPlacements() { return placements.load(std::memory_order_relaxed); }

void ZVBase::MoveChildrenToProperSegments(const std::vector<const ZVEntity*>& children) {
    ZVChildSegments found;
    std::vector<std::pair<long, std::vector<long>>> moves;  // a target segment, the keys going there
    std::size_t last = 0;
    // The children lie scattered through memory, their display keys in blocks of their own: each
    // child is fetched some places ahead and its keys a few ahead, so that the misses overlap.
    constexpr std::size_t kChildrenAhead = 16, kKeysAhead = 8;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Its first 128 bytes, over as many lines as they straddle: the keys and the parent link lie
        // past the atom's fields, the entity's attributes and flags after them.
        if (i + kChildrenAhead < children.size()) {
            const char* ahead = reinterpret_cast<const char*>(children[i + kChildrenAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 127);
        }
        if (i + kKeysAhead < children.size())
            if (const ZVEntity* ahead = children[i + kKeysAhead])
                if (const Keys* keys = static_cast<const ZVBase*>(ahead)->keys_.get()) __builtin_prefetch(keys);
        auto* child = const_cast<ZVEntity*>(children[i]);
        ZVBase* parent = child ? child->Parent() : nullptr;
        if (!parent) continue;
        for (const bool ref : {false, true}) {
            const long own = child->GetSegmentKey(ref);
            const long geometry = own == 0 ? child->GetGeometryKey(ref) : 0;
            const long base = geometry != 0 ? parent->GetSegmentKey(ref) : 0;
            const long target = base != 0 ? gfx::ChildSegmentUnder(found, base, child) : 0;
            if (target == 0) {
                if (own != 0 || geometry != 0) parent->MoveChildToProperSegment(ref, child, nullptr);
                continue;
            }
            if (last >= moves.size() || moves[last].first != target) {
                last = 0;
                while (last < moves.size() && moves[last].first != target) ++last;
                if (last == moves.size()) moves.emplace_back(target, std::vector<long>());
            }
            moves[last].second.push_back(geometry);
        }
    }
    // A key that names nothing any more lost its display with another segment: it goes the one by
    // one way, which draws it again.
    ZVGraphicsDB& db = gfx::DB();
    std::vector<long> lost;
    for (const auto& [target, keys] : moves) {
        const std::size_t before = lost.size();
        if (!db.MoveManyByKey(keys, target, &lost)) lost.insert(lost.end(), keys.begin(), keys.end());
        placements.fetch_add(keys.size() - (lost.size() - before), std::memory_order_relaxed);
    }
    for (const long key : lost) {
        ZVBase* child = ConvertHoopsKey(key);
        if (ZVBase* parent = child ? child->Parent() : nullptr) parent->MoveChildToProperSegment((key & 1) != 0, child, nullptr);
    }
}

void ZVBase::RemoveChildFromHDB(ZVBase* child, bool ref) {
    if (!child) return;
    const long key = child->GetEitherKey(ref);
    if (key == 0) return;
    if (ConvertHoopsKey(gfx::DB().ShowOwner(key)) == this) child->RemovedFromHDB(ref);
}

void ZVBase::DisplayObject(bool ref, ZVBase* child) {
    if (!child) return;
    (void)ForgetLostDisplay(*child, ref);  // then shown afresh, as one never shown
    if (GetSegmentKey(ref) != 0) {
        if (child->GetEitherKey(ref) != 0)
            MoveChildToProperSegment(ref, child, nullptr);
        else
            child->AddToHDB(ref);
    } else if (child->GetEitherKey(ref) != 0) {
        child->RemoveFromHDB(ref);
    }
}

void ZVBase::DisplayObject(ZVBase* child) {
    DisplayObject(false, child);
    DisplayObject(true, child);
}

namespace {
void DisplayAdded(void* owner, void* element) {
    auto* o = ZVBase::downcast(static_cast<GAtom*>(owner));
    auto* e = ZVBase::downcast(static_cast<GAtom*>(element));
    if (o && e) o->DisplayObject(e);
}
}  // namespace

void ZVBase::PtrSetDisplayAddCallback(void*, void* owner, void* element) { DisplayAdded(owner, element); }
void ZVBase::PtrMapDisplayAddCallback(void*, void* owner, void* element) { DisplayAdded(owner, element); }
void ZVBase::PtrHashDisplayAddCallback(void*, void* owner, void* element) { DisplayAdded(owner, element); }

// ---- scope helpers

ZVBase::Segment::Segment(const ZVBase* object, bool ref) {
    if (!object) return;
    ZVGraphicsDB& db = gfx::DB();
    auto* self = const_cast<ZVBase*>(object);
    if (ZVBase* parent = self->Parent()) {
        const long key = parent->CreateChildSegment(ref, self, nullptr);
        if (key != 0 && db.OpenSegmentByKey(key) != kZVGFailed) openedParent_ = true;
    }
    long own = self->GetSegmentKey(ref);
    if (own == 0) own = self->CreateSegment(ref);
    if (own == 0) return;
    if (db.OpenSegmentByKey(own) != kZVGFailed) openedOwn_ = true;
}

ZVBase::Segment::~Segment() {
    ZVGraphicsDB& db = gfx::DB();
    if (openedOwn_) db.CloseSegment();
    if (openedParent_) db.CloseSegment();
}

ZVBase::ParentSegment::ParentSegment(const ZVBase* object, bool ref) {
    if (!object) return;
    auto* self = const_cast<ZVBase*>(object);
    ZVBase* parent = self->Parent();
    if (!parent) return;
    const long key = parent->CreateChildSegment(ref, self, nullptr);
    if (key != 0 && gfx::DB().OpenSegmentByKey(key) != kZVGFailed) opened_ = true;
}

ZVBase::ParentSegment::~ParentSegment() {
    if (opened_) gfx::DB().CloseSegment();
}
