// From a converted pick hit to the entity a command wants: the layout rules of drawing instances,
// the walk up to the owners, the acceptance test (exclusion, masks, filter, display), and the area
// pass over the hits of a window, polygon or polyline pick.
#include "select/ZVPick.h"

#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "base/ZVHugePages.h"
#include "display/HBaseView.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVPickPaths.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVCollection.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/ZVInterruptChecker.h"
#include "platform/graphics/ZVGAreaPick.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVSolidPicks.h"
#include "services/ZVProgressCtrl.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kDimensionMaskType = 34;  // remembered on the walk up with 0x0080
constexpr int kSolidFaceMaskType = 43;

// Whether a drawing instance shows the model entity: it drew something for it, or for the entity
// that owns it (a solid's edge is drawn with its solid, and stands in the view's hidden-line output
// for it), and neither leaves it out nor blanks it.
bool Depicts(const ZVDrawInst& inst, const ZVEntity* e) {
    // A blanked entity is seen through the view while its dotted copy is shown.
    if (inst.GetBlankedCopyKey(e) != 0) return true;
    const ZVEntity* drawn = e;
    while (drawn && inst.GetDisplayKey(drawn) == 0) drawn = drawn->GetParentEntity();
    return drawn && !inst.IsModelEntExcluded(drawn) && !inst.IsBlanked(e);
}

// A drawing instance is displayed while its layout shows it (it then has a segment).
bool InstanceDisplayed(const ZVDrawInst& inst) {
    return inst.GetModelGeometryKey() != 0;
}

// The owner of `current` reached the way `current` was: directly, or through a copy of its
// entity reference pointed at the owner, so that an owner inside a referenced part is again
// reached through that part. Null when the reference cannot be pointed at it.
zv_ptr<ZVEntity> StepUp(const zv_ptr<ZVEntity>& current, ZVEntity* owner) {
    GAtom* ref = current.GetEntRef();
    if (!ref) return zv_ptr<ZVEntity>(owner, 2);
    if (const auto* indirect = ZVIndirectEntRef::downcast(ref)) {
        ZVIndirectEntRef* copy = indirect->Copy();
        if (!copy) return {};
        copy->SetToEntity(owner->GetID());
        return zv_ptr<ZVEntity>(copy, 2);
    }
    if (const auto* seen = ZVEntRefMatrix::downcast(ref); seen && ref->molecule())
        return zv_ptr<ZVEntity>(ref->molecule()->create<ZVEntRefMatrix>(owner, seen->GetMatrix()), 2);
    return {};
}

// The faces of a solid that a pick of one of its curves offers as well: those under the point of
// the view (when both are given), then those that meet at the picked curve's edge, each once and
// reached the way the curve was. A solid drawn only from facets offers none.
std::vector<zv_ptr<ZVEntity>> SolidFacesAt(ZVSolid& solid, const zv_ptr<ZVEntity>& current,
                                           const ZVEntity& curve, ZVPartView* view, const ZVCoord* point) {
    std::vector<zv_ptr<ZVEntity>> faces;
    if (solid.IsCompletelyFacetted(true)) return faces;
    smart_ptr_set<ZVSolidFace> under, meeting;
    if (view && point) (void)PickSolidFaces(&solid, view, *point, under);
    // Only reads the curve's edge and the solid's body.
    (void)GetEdgeFaces(const_cast<ZVEntity*>(&curve), meeting);
    std::vector<ZVEntity*> seen;
    for (const smart_ptr_set<ZVSolidFace>* set : {&under, &meeting})
        for (auto it = set->begin(); it.valid(); ++it) {
            ZVEntity* face = ZVSolidFace::downcast(*it);
            if (!face || std::find(seen.begin(), seen.end(), face) != seen.end()) continue;
            seen.push_back(face);
            if (zv_ptr<ZVEntity> handle = StepUp(current, face); handle.get()) faces.push_back(handle);
        }
    return faces;
}

// Whether entities are displayed, for a pass over many hits: an entity is displayed when its
// owner is (no entity answers for itself, ZVBase::IsDisplayed), and the hits of a window share a
// few owners (their levels), so each owner answers once, kept in a small open table. Nothing a
// pass does changes what is displayed.
class DisplayedByOwner {
public:
    bool operator()(const ZVEntity& e) {
        const ZVBase* owner = e.Parent();
        if (!owner) return false;
        if (used_ * 2 >= slots_.size()) Grow();
        std::size_t i = Home(owner);
        while (slots_[i].owner && slots_[i].owner != owner) i = (i + 1) & (slots_.size() - 1);
        if (!slots_[i].owner) {
            slots_[i] = {owner, owner->IsDisplayed()};
            ++used_;
        }
        return slots_[i].shown;
    }

private:
    struct Slot {
        const ZVBase* owner = nullptr;
        bool shown = false;
    };
    std::size_t Home(const ZVBase* owner) const {
        const auto bits = reinterpret_cast<std::uintptr_t>(owner) >> 4;
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        shift_ = 64 - static_cast<int>(std::countr_zero(slots_.size()));
        for (const Slot& s : old)
            if (s.owner) {
                std::size_t i = Home(s.owner);
                while (slots_[i].owner) i = (i + 1) & (slots_.size() - 1);
                slots_[i] = s;
            }
    }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    int shift_ = 64;
};

// AcceptPickCandidate with the candidate's entity resolved by the caller (a walk over many hits
// resolves each handle once, and may keep what owners answer in `displayed`).
bool AcceptResolved(const zv_ptr<ZVEntity>& candidate, const ZVEntity* e, ZVDrawInst* inst,
                    zv_ptr_set<ZVEntity>* exclude, zv_ptr_set<ZVEntity>* collect, ZVMask* filter,
                    DisplayedByOwner* displayed = nullptr) {
    if (!e) return false;
    if (exclude && exclude != collect && exclude->contains(candidate)) return false;
    if (!ZVUserMask::Allows(e)) return false;
    if (filter && !filter->evaluate(e)) return false;
    const bool shown = inst                  ? InstanceDisplayed(*inst)
                       : candidate.IsLocal() ? (displayed ? (*displayed)(*e) : e->IsDisplayed())
                                             : e->IsRefDisplayed();
    if (!shown) return false;
    if (!collect) return true;
    const bool added = collect->insert(candidate).second;
    return added || collect != exclude;
}

}  // namespace

bool AcceptPickCandidate(const zv_ptr<ZVEntity>& candidate, ZVDrawInst* inst, zv_ptr_set<ZVEntity>* exclude,
                         zv_ptr_set<ZVEntity>* collect, ZVMask* filter) {
    // The pointer is a handle: an entity deleted since the hit reaches nothing and is not taken.
    return AcceptResolved(candidate, candidate.get(), inst, exclude, collect, filter);
}

namespace {

// The entity a handle reaches, as zv_ptr::get answers it, by the store's own type test rather
// than the language's cast: the walk asks this a few times for every hit of a window.
ZVEntity* Reached(const zv_ptr<ZVEntity>& p) {
    return ZVEntity::downcast(p.CastToGAtom());
}

// The owner walk of ResolvePickedEntity, with the acceptance test given: accept(candidate, its
// entity, the drawing instance hit) answers whether the candidate is taken (and takes it).
// `memberLists`: members of a composite on the walk are offered too.
template <typename Accept>
bool ResolveWith(zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, unsigned long flags, bool layoutMode,
                 ZVDrawInst* activeDrawInst, bool memberLists, ZVPartView* view, const ZVCoord* point,
                 Accept&& acceptWith) {
    ZVDrawInst* const hitInst = inst;
    const ZVEntity* const hit = Reached(entity);
    if (!hit) return false;

    if (layoutMode) {
        ZVDrawInst* const own = hitInst ? nullptr : hit->GetDrawInst();
        // A pick for the view itself takes whichever view the hit went through: every view is
        // picked on what it shows, not only the active one.
        const bool viewItself = (flags & ZVSel::kDrawInstItself) && hitInst;
        if (!(flags & ZVSel::kAnyDrawInst) && !viewItself) {
            // Only what the active instance shows, or with no active instance only what is
            // drawn on the sheet itself.
            const bool depicted = activeDrawInst && Depicts(*activeDrawInst, hit);
            const bool allowed = depicted || (activeDrawInst ? own == activeDrawInst : hitInst == nullptr);
            if (!allowed) return false;
        }
        ZVDrawInst* chosen = nullptr;
        if (viewItself)
            chosen = hitInst;
        else if ((flags & ZVSel::kOwningDrawInst) && own)
            chosen = own;
        if (chosen) {
            // The instance itself is the entity taken (it has no owner to walk to), as a candidate
            // like any other: masks, exclusion and the collecting set apply to it.
            if (!InstanceDisplayed(*chosen)) return false;
            const zv_ptr<ZVEntity> itself(chosen, 2);
            if (!acceptWith(itself, chosen, chosen)) return false;
            entity = itself;
            inst = chosen;
            return true;
        }
    }

    const bool walkUp = (flags & ZVSel::kOwner) || ((flags & ZVSel::kOwnerUnlessInst) && !hitInst);
    const bool facesOn = ZVSystemMask::GetSystemMask()->ContainEntity(ZVMaskTypes(kSolidFaceMaskType));
    auto accept = [&](const zv_ptr<ZVEntity>& e) { return acceptWith(e, Reached(e), hitInst); };

    zv_ptr<ZVEntity> best, dimension;
    bool haveBest = false, haveDimension = false, chainHasCollection = false;
    std::vector<zv_ptr<ZVEntity>> compositeMembers, baselineMembers;
    zv_ptr<ZVEntity> current = entity;
    const ZVEntity* e = hit;  // current's entity, resolved once a step
    for (;;) {
        ZVBase* owner = e ? e->Parent() : nullptr;
        if (!owner) break;
        if (!walkUp && acceptWith(current, e, hitInst)) {
            best = current;
            haveBest = true;
            if (flags & ZVSel::kPickedOnly) break;
        }
        // The walk ends below the level, and below a drawing view: an entity tagged to a view is
        // its own outermost owner.
        if (&owner->type() == &ZVLevel::Type || ZVDrawInst::downcast(owner)) break;
        if (ZVCollection::downcast(owner)) chainHasCollection = true;
        if (walkUp) {
            if ((flags & ZVSel::kRememberType34) && e->GetMaskType() == kDimensionMaskType) {
                dimension = current;
                haveDimension = true;
            }
            if (memberLists && ZVBaseLinearDim::downcast(e)) baselineMembers.push_back(current);
            if (memberLists && ZVComposite::downcast(owner)) compositeMembers.push_back(current);
        } else if (facesOn) {
            if (ZVSolid* solid = ZVSolid::downcast(owner); solid && !ZVSolidFace::downcast(e)) {
                const std::vector<zv_ptr<ZVEntity>> faces = SolidFacesAt(*solid, current, *e, view, point);
                for (auto it = faces.rbegin(); it != faces.rend(); ++it)
                    if (accept(*it)) {
                        best = *it;
                        haveBest = true;
                    }
            }
        }
        ZVEntity* up = owner->GetEntityPtr();
        zv_ptr<ZVEntity> next = up ? StepUp(current, up) : zv_ptr<ZVEntity>();
        const ZVEntity* nextEntity = Reached(next);
        if (!nextEntity) break;
        current = next;
        e = nextEntity;
    }
    if (walkUp) {
        // The members of a baseline set come along, unless the set lies in a collection.
        if (!chainHasCollection)
            for (const zv_ptr<ZVEntity>& m : baselineMembers)
                if (accept(m)) {
                    best = m;
                    haveBest = true;
                }
        if (ZVComposite::downcast(Reached(current)))
            for (const zv_ptr<ZVEntity>& m : compositeMembers)
                if (accept(m)) {
                    best = m;
                    haveBest = true;
                }
        if (haveDimension && accept(dimension)) {
            best = dimension;
            haveBest = true;
        }
        if (accept(current)) {
            best = current;
            haveBest = true;
        }
    }
    if (!haveBest) return false;
    entity = best;
    return true;
}

}  // namespace

bool ResolvePickedEntity(zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, unsigned long flags, bool layoutMode,
                         ZVDrawInst* activeDrawInst, zv_ptr_set<ZVEntity>* exclude,
                         zv_ptr_set<ZVEntity>* collect, ZVPartView* view, const ZVCoord* point,
                         ZVMask* filter) {
    return ResolveWith(entity, inst, flags, layoutMode, activeDrawInst,
                       collect && !(flags & ZVSel::kNoMemberLists), view, point,
                       [&](const zv_ptr<ZVEntity>& candidate, const ZVEntity* e, ZVDrawInst* hitInst) {
                           return AcceptResolved(candidate, e, hitInst, exclude, collect, filter);
                       });
}

namespace {

constexpr unsigned kSelectingProgress = 650;
std::chrono::milliseconds s_progressDelay{1000};

// The bar of an area pass that runs long: it appears once the pass has run for the delay and then
// follows the hits gone through, moving about a hundred times over the pass.
class PassProgress {
public:
    explicit PassProgress(std::size_t hits)
        : hits_(static_cast<unsigned>(std::min<std::size_t>(hits, 0xFFFFFFFFu))),
          start_(std::chrono::steady_clock::now()) {}
    void At(std::size_t done) {
        if (!bar_) {
            if (std::chrono::steady_clock::now() - start_ < s_progressDelay) return;
            bar_.emplace(kSelectingProgress, hits_);
        }
        const unsigned position = static_cast<unsigned>(std::min<std::size_t>(done, hits_));
        if (position < next_) return;
        bar_->Set(position);
        next_ = position + std::max(1u, hits_ / ZVProgressCtrl::s_nMaxSteps);
    }

private:
    unsigned hits_;
    std::chrono::steady_clock::time_point start_;
    std::optional<ZVProgressCtrl> bar_;
    unsigned next_ = 0;
};

// The candidates one area pass has taken so far, for a pass that must refuse a candidate taken
// earlier in it, as an insertion one at a time would: a direct candidate is marked by its
// pointer's serial in one bit table per store (a store's serials run from 1 up, so that a pass
// over a whole part writes a few kilobytes rather than a table of its candidates), one reached
// through a reference is kept by the set's own order. A candidate here resolved to a live atom, so
// its serial lies within its store's table of atoms, and a bit table is a small part of that.
class TakenInPass {
public:
    // Whether `candidate` is new to the pass (it is then noted); `local`: it reaches its entity
    // directly, not through a reference (zv_ptr_base::IsLocal).
    bool Insert(const zv_ptr_base& candidate, bool local) {
        if (!local) return viaRef_.insert(candidate).second;
        const g_ptr_base& p = candidate.library_ptr();
        const std::uint64_t serial = p.target_serial();
        const std::uint32_t store = p.target_store();
        std::vector<std::uint64_t>& bits = BitsOf(store);
        const std::size_t word = static_cast<std::size_t>(serial / 64);
        if (word >= bits.size()) bits.resize(std::max(word + 1, bits.size() * 2), 0);
        const std::uint64_t bit = std::uint64_t{1} << (serial % 64);
        if (bits[word] & bit) return false;
        bits[word] |= bit;
        return true;
    }

private:
    struct Marks {
        std::uint32_t store;
        std::vector<std::uint64_t> bits;
    };
    struct InSetOrder {
        bool operator()(const zv_ptr_base& a, const zv_ptr_base& b) const { return a.compare(b) < 0; }
    };
    // The table of a store (a pass meets one store as a rule, two or three at most).
    std::vector<std::uint64_t>& BitsOf(std::uint32_t store) {
        if (last_ < marks_.size() && marks_[last_].store == store) return marks_[last_].bits;
        for (last_ = 0; last_ < marks_.size(); ++last_)
            if (marks_[last_].store == store) return marks_[last_].bits;
        marks_.push_back(Marks{store, {}});
        return marks_[last_].bits;
    }
    std::vector<Marks> marks_;
    std::size_t last_ = 0;  // the store met last, by place in marks_
    std::set<zv_ptr_base, InSetOrder> viaRef_;
};

// The hits of a pick as an area pass reads them: those a pick answers, or those kept lean.
struct FullHits {
    const std::vector<ZVGPickHit>& hits;
    std::size_t size() const { return hits.size(); }
    bool empty() const { return hits.empty(); }
    ZVGKey Key(std::size_t i) const { return hits[i].geometry; }
    std::uint64_t Visit(std::size_t i) const { return hits[i].visit; }
    const ZVGPickPath& PathOf(std::size_t i) const { return hits[i].path; }
    const void* At(std::size_t i) const { return &hits[i]; }
    const ZVGPickHit& Full(std::size_t i) const { return hits[i]; }
    std::vector<std::uint32_t> Order() const { return ZVGPickOrder(hits); }
};

struct LeanHits {
    const ZVGAreaHits& hits;
    std::size_t size() const { return hits.size(); }
    bool empty() const { return hits.empty(); }
    ZVGKey Key(std::size_t i) const { return hits.hits[i].geometry; }
    std::uint64_t Visit(std::size_t i) const { return hits.VisitOf(i); }
    const ZVGPickPath& PathOf(std::size_t i) const { return hits.Path(i); }
    const void* At(std::size_t i) const { return &hits.hits[i]; }
    ZVGPickHit Full(std::size_t i) const { return hits.Full(i); }
    std::vector<std::uint32_t> Order() const { return ZVGPickOrder(hits); }
};

// The area pass adding to the target: what it takes waits in hit order and joins the target in
// one bulk insertion at the end, which sorts it by the set's own key and links the tree in one
// pass. A candidate the target holds already is not taken; without highlighting, one taken twice
// in the pass joins once. With highlighting the pass takes exactly what inserting one candidate at
// a time would (a candidate taken earlier in the pass is refused, and the walk goes on as it would
// then), and the entities the hits resolved to are highlighted together once they have joined.
// A pass the user stops takes nothing: the target stays as it was, nothing is highlighted.
// `order`: the places of the hits in the pick's order (null: they come in it).
template <typename Hits>
int CollectInBulk(zv_ptr_set<ZVEntity>& target, ZVPartDoc* doc, const Hits& hits, const std::uint32_t* order, unsigned long flags, bool layoutMode, ZVDrawInst* activeDrawInst,
                  ZVMask* filter) {
    const bool highlight = flags & ZVSel::kHighlight;
    const bool asReference = !(flags & ZVSel::kNoReferences);
    const bool memberLists = !(flags & ZVSel::kNoMemberLists);
    // What the pass takes is read back in the pick's order, all over it: on huge pages a large
    // pass's reads do not each wait for the page table as well.
    std::vector<zv_ptr_base> taken;
    taken.reserve(hits.size());
    zv::PreferHugePages(taken.data(), taken.capacity() * sizeof(zv_ptr_base));
    bool allDirect = true;  // no candidate reached through a reference: the bulk insertion reads no atom
    ZVPickPaths paths;
    DisplayedByOwner displayed;
    PassProgress progress(hits.size());
    std::optional<TakenInPass> takenInPass;
    std::vector<const ZVEntity*> shown;
    if (highlight) {
        takenInPass.emplace();
        shown.reserve(hits.size());
    }
    // A candidate that passed the acceptance test joins unless the target or the pass has it.
    // `local`: it reaches its entity directly (zv_ptr_base::IsLocal, which resolves the pointer
    // once more: a candidate made from its entity is known to).
    auto admit = [&](const zv_ptr<ZVEntity>& candidate, bool local) {
        if (!target.empty() && target.contains(candidate)) return false;
        if (takenInPass && !takenInPass->Insert(candidate, local)) return false;
        taken.emplace_back(candidate);
        allDirect = allDirect && local;
        return true;
    };
    auto take = [&](const zv_ptr<ZVEntity>& candidate, const ZVEntity* e, ZVDrawInst* hitInst) {
        if (!AcceptResolved(candidate, e, hitInst, nullptr, nullptr, filter, &displayed)) return false;
        return admit(candidate, candidate.IsLocal());
    };
    // The hits of one visit of a segment share its path and, as a rule, their owner: what the
    // path says and what the owner answers are settled once a run of them, and each hit costs
    // only its key's entity and that entity's own tests. A hit is taken this way only where the
    // general resolution would offer exactly the hit's own entity once: a plain user key, nothing
    // seen through a part reference or a drawing view, and an entity whose owner is a level (the
    // walk up ends there) and that brings no dimension or baseline members along. Any other hit
    // goes the general way.
    const bool plainPass = !layoutMode && !(doc && (doc->InLayoutMode() || doc->InContextEditing()));
    const bool walkUp = flags & (ZVSel::kOwner | ZVSel::kOwnerUnlessInst);
    struct Run {
        std::uint64_t visit = 0;
        bool plain = false;             // the visit's path shows no other part through a reference
        const ZVBase* owner = nullptr;  // the last level met in the run, and whether it is shown
        bool shown = false;
    } run;
    enum class Plain { Taken, Refused, General };
    // `object`: what the hit's key names (ZVBase::ConvertHoopsKeys), fetched before.
    // `at`: the hit's place in `hits`.
    auto plainHit = [&](std::size_t at, ZVBase* object) {
        const std::uint64_t visit = hits.Visit(at);
        if (!plainPass || visit == 0) return Plain::General;
        if (visit != run.visit) {
            const ZVPickPaths::Found& along = paths.Along(hits.PathOf(at), visit);
            run = Run{visit, along.throughReference.value_or(0) != 1};
        }
        const long key = static_cast<long>(hits.Key(at));
        if (!run.plain || key <= 0 || key % 2 != 0) return Plain::General;
        ZVEntity* e = object ? object->GetEntityPtr() : nullptr;
        if (!e) return Plain::General;  // whatever the general way makes of a key that is no entity's
        const ZVBase* owner = e->Parent();
        if (!owner) return Plain::General;
        if (owner != run.owner) {
            if (&owner->type() != &ZVLevel::Type) return Plain::General;
            run.owner = owner;
            run.shown = displayed(*e);
        }
        if (walkUp && (((flags & ZVSel::kRememberType34) && e->GetMaskType() == kDimensionMaskType) ||
                       (memberLists && ZVBaseLinearDim::downcast(e))))
            return Plain::General;
        // An entity reference would be taken over by the pointer made for it: the general way.
        if (zv_ptr_base::is_ent_ref(e)) return Plain::General;
        const zv_ptr<ZVEntity> candidate(e, 2);
        if (!ZVUserMask::Allows(e) || (filter && !filter->evaluate(e)) || !run.shown) return Plain::Refused;
        if (!admit(candidate, true)) return Plain::Refused;
        if (highlight) shown.push_back(e);
        return Plain::Taken;
    };
    // The hits' entities lie scattered through memory, each reached through its store's table: the
    // pass fetches them a block of hits at a time, all the block's keys together (their loads do
    // not wait for one another), and then goes through the block with its entities at hand.
    // Nothing the pass does takes an entity out of its store, so what a key named at the start of
    // the block it still names. (The hits' paths say themselves what they go through, or are read
    // once a visit of a segment, ZVPickPaths.)
    // Without highlighting, nothing the pass decides for one hit hangs on the hits gone through
    // before it: hits that come as the walk found them are gone through as they lie (those of one
    // visit together), and what each took is put into the pick's order afterwards. With it, the
    // hits are gone through in the pick's order, by place; those lie scattered and are fetched
    // further ahead still.
    const bool asTheyLie = order && !highlight;
    std::vector<std::uint32_t> takenFrom;  // by hit: where what it took begins in `taken`
    if (asTheyLie) takenFrom.resize(hits.size() + 1);
    constexpr std::size_t kBlock = 2048, kHitsAhead = 64;
    const std::uint32_t* const byPlace = asTheyLie ? nullptr : order;
    const auto placeOf = [&](std::size_t i) { return byPlace ? byPlace[i] : i; };
    const std::size_t blockSize = std::min(hits.size(), kBlock);
    std::vector<long> keys(blockSize);
    std::vector<ZVBase*> fetched(blockSize);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (i % kBlock == 0) {
            const std::size_t end = std::min(hits.size(), i + kBlock);
            for (std::size_t j = i; j < end; ++j) {
                if (byPlace && j + kHitsAhead < hits.size()) __builtin_prefetch(hits.At(byPlace[j + kHitsAhead]));
                const std::size_t at = placeOf(j);
                keys[j - i] = static_cast<long>(hits.Key(at));
                if (j == i || hits.Visit(at) != hits.Visit(placeOf(j - 1))) hits.PathOf(at).PrefetchNearest();
            }
            ZVBase::ConvertHoopsKeys(keys.data(), end - i, fetched.data());
        }
        if (asTheyLie) takenFrom[i] = static_cast<std::uint32_t>(taken.size());
        if ((i + 1) % 10 == 0) {
            if (InterruptChecker("Selection")) return 0;
            progress.At(i);
        }
        if (plainHit(placeOf(i), fetched[i % kBlock]) != Plain::General) continue;
        zv_ptr<ZVEntity> e;
        ZVDrawInst* inst = nullptr;
        if (ZVEntity::ConvertHoopsSelection(hits.Full(placeOf(i)), e, inst, asReference, doc, paths) != 0) continue;
        if (!ResolveWith(e, inst, flags, layoutMode, activeDrawInst, memberLists, nullptr, nullptr, take)) continue;
        if (!highlight) continue;
        // A drawing instance itself joins the set but is no entity to highlight or count.
        if (const ZVEntity* p = e.get()) shown.push_back(p);
    }
    if (asTheyLie) {
        takenFrom[hits.size()] = static_cast<std::uint32_t>(taken.size());
        std::vector<zv_ptr_base> inOrder;
        inOrder.reserve(taken.size());
        zv::PreferHugePages(inOrder.data(), inOrder.capacity() * sizeof(zv_ptr_base));
        // What each hit took lies scattered: it is fetched some hits ahead.
        constexpr std::size_t kPlacesAhead = 32, kTakenAhead = 16;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            if (i + kPlacesAhead < hits.size()) __builtin_prefetch(&takenFrom[order[i + kPlacesAhead]]);
            if (i + kTakenAhead < hits.size()) __builtin_prefetch(taken.data() + takenFrom[order[i + kTakenAhead]]);
            for (std::uint32_t k = takenFrom[order[i]]; k < takenFrom[order[i] + 1]; ++k) inOrder.push_back(taken[k]);
        }
        taken.swap(inOrder);
    }
    const std::size_t placed = target.add_all(taken, allDirect);
    if (!highlight) return static_cast<int>(placed);
    ZVEntity::HighlightAll(shown, ZVSelectionSet::kSelectedColour, 0);
    HBaseView::UpdateDisplay();
    return static_cast<int>(shown.size());
}

}  // namespace

ZVAreaProgressDelay::ZVAreaProgressDelay(std::chrono::milliseconds delay) : previous_(s_progressDelay) {
    s_progressDelay = delay;
}

ZVAreaProgressDelay::~ZVAreaProgressDelay() {
    s_progressDelay = previous_;
}

namespace {

template <typename Hits>
int CollectFrom(zv_ptr_set<ZVEntity>& target, ZVPartDoc* doc, const Hits& hits, unsigned long flags, bool layoutMode,
                ZVDrawInst* activeDrawInst, ZVS::SelSetOperation op, ZVMask* filter, bool ordered) {
    std::vector<std::uint32_t> places;
    if (!ordered) places = hits.Order();
    const std::uint32_t* order = ordered ? nullptr : places.data();
    if (op != ZVS::SelRemove)
        return CollectInBulk(target, doc, hits, order, flags, layoutMode, activeDrawInst, filter);
    const bool highlight = flags & ZVSel::kHighlight;
    const bool asReference = !(flags & ZVSel::kNoReferences);
    // The pass only notes what leaves the target and takes it out once it is through, so that a
    // pass the user stops has changed nothing; what left is unhighlighted together at the end.
    zv_ptr_set<ZVEntity> working;
    std::vector<zv_ptr<ZVEntity>> changed;
    ZVPickPaths paths;
    PassProgress progress(hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if ((i + 1) % 10 == 0) {
            if (InterruptChecker("Selection")) return 0;
            progress.At(i);
        }
        zv_ptr<ZVEntity> e;
        ZVDrawInst* inst = nullptr;
        if (ZVEntity::ConvertHoopsSelection(hits.Full(order ? order[i] : i), e, inst, asReference, doc, paths) != 0)
            continue;
        if (!ResolvePickedEntity(e, inst, flags, layoutMode, activeDrawInst, &working, &working, nullptr,
                                 nullptr, filter))
            continue;
        if (!e.get()) continue;  // a drawing instance itself: not a member of an entity set
        if (target.contains(e)) changed.push_back(e);
    }
    for (const zv_ptr<ZVEntity>& e : changed) target.erase(e);
    if (highlight) {
        std::vector<const ZVEntity*> shown;
        shown.reserve(changed.size());
        for (const zv_ptr<ZVEntity>& e : changed)
            if (const ZVEntity* p = e.get()) shown.push_back(p);
        ZVEntity::UnhighlightAll(shown);
        HBaseView::UpdateDisplay();
    }
    return static_cast<int>(changed.size());
}

}  // namespace

int CollectHoopsSelection(zv_ptr_set<ZVEntity>& target, ZVPartDoc* doc, const std::vector<ZVGPickHit>& hits,
                          unsigned long flags, bool layoutMode, ZVDrawInst* activeDrawInst,
                          ZVS::SelSetOperation op, ZVMask* filter, bool ordered) {
    return CollectFrom(target, doc, FullHits{hits}, flags, layoutMode, activeDrawInst, op, filter, ordered);
}

int CollectHoopsSelection(zv_ptr_set<ZVEntity>& target, ZVPartDoc* doc, const ZVGAreaHits& hits,
                          unsigned long flags, bool layoutMode, ZVDrawInst* activeDrawInst,
                          ZVS::SelSetOperation op, ZVMask* filter) {
    return CollectFrom(target, doc, LeanHits{hits}, flags, layoutMode, activeDrawInst, op, filter, false);
}
