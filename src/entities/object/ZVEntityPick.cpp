// ZVEntity: from a pick of the display back to the entity it shows.
#include "entities/object/ZVEntity.h"

#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVPartReference.h"
#include "entities/object/ZVPickPaths.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/ZVStore.h"
#include "platform/graphics/ZVGAttributes.h"
#include "platform/graphics/ZVGPick.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

// A segment's own user indices 26, 27 and 28, read from its attributes by its key: the segment
// is not opened. A key that names no segment (an include) sets none.
const ZVPickPaths::Own& ZVPickPaths::OwnOf(ZVGKey key) {
    Own* own = &scratch_;
    if (remember_) {
        auto [it, added] = segments_.try_emplace(key);
        if (!added) return it->second;
        own = &it->second;
    } else {
        scratch_ = Own();
    }
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    if (db.KindOf(key) != ZVGKeyKind::Segment) return *own;
    const ZVGAttributes* attributes = db.Attributes(key);
    if (!attributes) return *own;
    for (int i = 0; i < 3; ++i)
        if (const auto it = attributes->userIndices.find(26 + i); it != attributes->userIndices.end())
            (*own)[i] = it->second.AsInt();
    return *own;
}

// Each index as it would be inherited: from the innermost segment on the path that sets it.
ZVPickPaths::Found ZVPickPaths::Walk(const std::vector<ZVGKey>& path) {
    Found found;
    std::optional<long long>* const slots[3] = {&found.drawInst, &found.hiddenLine, &found.throughReference};
    int missing = 3;
    for (auto it = path.rbegin(); it != path.rend() && missing > 0; ++it) {
        const Own& own = OwnOf(*it);
        for (int i = 0; i < 3; ++i)
            if (!*slots[i] && own[i]) {
                *slots[i] = own[i];
                --missing;
            }
    }
    return found;
}

const ZVPickPaths::Found& ZVPickPaths::Along(const std::vector<ZVGKey>& path) {
    if (!remember_ || path.empty()) {
        single_ = Walk(path);
        return single_;
    }
    auto [it, added] = known_.try_emplace(path.back());
    Known& known = it->second;
    if (added || known.path != path) {
        known.found = Walk(path);
        known.path = path;
    }
    return known.found;
}

bool ZVPickPaths::Reported(const ZVGPickPath& path, Found& into) {
    const std::optional<long long>* drawInst = path.Nearest(26);
    const std::optional<long long>* hiddenLine = drawInst ? path.Nearest(27) : nullptr;
    const std::optional<long long>* throughReference = hiddenLine ? path.Nearest(28) : nullptr;
    if (!throughReference) return false;
    into = Found{*drawInst, *hiddenLine, *throughReference};
    return true;
}

const ZVPickPaths::Found& ZVPickPaths::Along(const ZVGPickPath& path, std::uint64_t visit) {
    if (Reported(path, reported_)) return reported_;
    if (!remember_ || visit == 0) return Along(path.keys());
    if (visit == lastVisit_ && lastFound_) return *lastFound_;
    if (firstVisit_ == 0) firstVisit_ = visit;
    if (visit < firstVisit_ && firstVisit_ - visit + table_.size() <= kTableVisits) {
        // An earlier visit: the table grows at its front, at least doubling, as at its end.
        const std::uint64_t room = kTableVisits - table_.size();
        const std::uint64_t more =
            std::min({std::max<std::uint64_t>(firstVisit_ - visit, table_.size()), room, firstVisit_ - 1});
        table_.insert(table_.begin(), static_cast<std::size_t>(more), -1);
        firstVisit_ -= more;
    }
    const Found* found;
    if (visit >= firstVisit_ && visit - firstVisit_ < kTableVisits) {
        const std::size_t at = visit - firstVisit_;
        if (at >= table_.size()) table_.resize(std::min<std::size_t>(std::max<std::size_t>(at + 1, table_.size() * 2), kTableVisits), -1);
        if (table_[at] < 0) {
            byVisit_.push_back(Along(path.keys()));
            table_[at] = static_cast<std::int32_t>(byVisit_.size() - 1);
        }
        found = &byVisit_[static_cast<std::size_t>(table_[at])];
    } else {
        auto [it, added] = farVisits_.try_emplace(visit);
        if (added) it->second = Along(path.keys());
        found = &it->second;
    }
    lastVisit_ = visit;
    lastFound_ = found;
    return *found;
}

namespace {

// The part references a pick went through, outermost first, and the entity it hit: the first
// entity met from the inside is the one picked; part references of other documents on the way
// are nested references; the document's own part reference ends the walk. Other entities met
// are the containers in between.
struct ReferencePick {
    ZVEntity* picked = nullptr;
    std::vector<ZVPartReference*> refs;  // refs[0] lies in the document
};

std::optional<ReferencePick> WalkReferencePick(const std::vector<long>& keys, const ZVDocumentContext* doc) {
    ReferencePick pick;
    for (const long key : keys) {
        if (key <= 0) continue;
        ZVBase* object = ZVBase::ConvertHoopsKey(key);
        ZVEntity* e = object ? object->GetEntityPtr() : nullptr;
        if (!e) continue;
        if (!pick.picked) {
            pick.picked = e;
            continue;
        }
        ZVPartReference* partRef = ZVPartReference::Of(e);
        if (!partRef) continue;
        pick.refs.insert(pick.refs.begin(), partRef);
        if (e->GetDocumentContext() == doc) return pick;
    }
    return std::nullopt;
}

// How the references met lie against the document's in-context chain.
enum class ChainMatch { Same, Deeper, Other };

ChainMatch MatchChain(const std::vector<ZVPartReference*>& refs, const std::vector<ZVPartReference*>& chain) {
    if (refs.size() < chain.size()) return ChainMatch::Other;
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (chain[i] != refs[i]) return ChainMatch::Other;
    return refs.size() == chain.size() ? ChainMatch::Same : ChainMatch::Deeper;
}

// A pick inside the display of another part. As a reference: to the picked entity through the
// document's own part reference. While a part is edited in context, what lies in the edited part
// comes back as itself (relative to that part), and what lies elsewhere as the entity seen through
// the transform that brings it into the edited part's coordinates.
int ConvertReferencePick(const std::vector<long>& keys, zv_ptr<ZVEntity>& entity, bool asReference,
                         ZVDocumentContext* doc) {
    if (!doc) return 33;
    const std::optional<ReferencePick> pick = WalkReferencePick(keys, doc);
    if (!pick) return 33;
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 1; i < pick->refs.size(); ++i) ids.push_back(pick->refs[i]->AsEntity().GetID());
    ids.push_back(pick->picked->GetID());
    if (!doc->InContextEditing()) {
        entity = zv_ptr<ZVEntity>(doc->GetGDoc().create<ZVIndirectEntRef>(nullptr, pick->refs.front(), ids), 2);
        return 0;
    }
    const std::vector<ZVPartReference*> chain = doc->GetInContextChain();
    switch (MatchChain(pick->refs, chain)) {
        case ChainMatch::Same:
            entity = zv_ptr<ZVEntity>(pick->picked, 2);
            return 0;
        case ChainMatch::Deeper:
            if (!asReference) {
                entity = zv_ptr<ZVEntity>(&pick->refs[chain.size()]->AsEntity(), 2);
                return 0;
            } else {
                ZVIndirectEntRef* ref = doc->GetGDoc().create<ZVIndirectEntRef>(nullptr, pick->refs.front(), ids);
                for (std::size_t i = 0; i < chain.size(); ++i) ref->RemoveHead();
                entity = zv_ptr<ZVEntity>(ref, 2);
                return 0;
            }
        case ChainMatch::Other:
            break;
    }
    if (!asReference) return 33;
    ZVMatrix m;
    for (auto it = pick->refs.rbegin(); it != pick->refs.rend(); ++it) (*it)->AsEntity().ToWorld(m);
    doc->DisplayToActive(m);
    entity = zv_ptr<ZVEntity>(doc->GetGDoc().create<ZVEntRefMatrix>(pick->picked, m), 2);
    return 0;
}

}  // namespace

int ZVEntity::ConvertHoopsSelection(const ZVGPickHit& hit, zv_ptr<ZVEntity>& entity, bool asReference,
                                    ZVDocumentContext* doc) {
    ZVDrawInst* inst = nullptr;
    return ConvertHoopsSelection(hit, entity, inst, asReference, doc);
}

int ZVEntity::ConvertHoopsSelection(const ZVGPickHit& hit, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                                    bool asReference, ZVDocumentContext* doc) {
    ZVPickPaths paths(false);
    return ConvertHoopsSelection(hit, entity, inst, asReference, doc, paths);
}

// User keys carry the display variant in their lowest bit: even for the part's own display, odd for
// its display through a part reference, which the plain pick passes over to the part reference
// itself. Keys of nameless segments are negative and name nothing.
int ZVEntity::ConvertHoopsSelection(const ZVGPickHit& hit, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                                    bool asReference, ZVDocumentContext* doc, ZVPickPaths& paths) {
    entity = zv_ptr<ZVEntity>();
    inst = nullptr;
    const ZVPickPaths::Found& along = paths.Along(hit.path, hit.visit);
    bool hiddenLine = false;
    if (doc && doc->InLayoutMode()) {
        // User index 26 holds the instance's own key: its owner is the instance.
        if (along.drawInst)
            if (ZVBase* owner = ConvertHoopsKey(static_cast<long>(*along.drawInst)))
                inst = owner->GetDrawInst();
        hiddenLine = inst && along.hiddenLine.value_or(0) != 0;
    }
    const bool inContext = doc && doc->InContextEditing();
    const bool throughReference = along.throughReference.value_or(0) == 1;
    if (!asReference && inContext && !throughReference) return 33;
    if (throughReference && (asReference || inContext)) {
        std::vector<long> keys;
        keys.reserve(hit.path.size() + 1);
        keys.push_back(static_cast<long>(hit.geometry));
        for (auto it = hit.path.rbegin(); it != hit.path.rend(); ++it) keys.push_back(static_cast<long>(*it));
        return ConvertReferencePick(keys, entity, asReference, doc);
    }
    if (hiddenLine) {
        const ZVDrawInstView* view = ZVDrawInstView::Of(inst);
        const long key = static_cast<long>(hit.geometry);
        ZVEntity* e = view->ConvertHiddenLineKey(key);
        if (!e) return 33;
        if (const ZVIndirectEntRef* way = view->HiddenLineReference(key)) {
            // A line of a referenced part's entity: that entity, reached through the references,
            // when references are followed; else the reference of this part that shows it.
            if (asReference) {
                ZVIndirectEntRef* copy = way->Copy();
                if (!copy) return 33;
                entity = zv_ptr<ZVEntity>(copy, 2);
                return 0;
            }
            ZVPartReference* head = way->GetPartRef();
            if (!head) return 33;
            entity = zv_ptr<ZVEntity>(&head->AsEntity(), 2);
            return 0;
        }
        entity = zv_ptr<ZVEntity>(e, 2);
        return 0;
    }
    // The geometry's key, then the path's from the inside out (the path is read only when the
    // geometry's key names nothing: the hits of an area pick share their paths, and reading one
    // for every hit would fetch it from memory for every hit).
    for (std::size_t i = 0;; ++i) {
        long key = static_cast<long>(hit.geometry);
        if (i > 0) {
            const std::vector<ZVGKey>& path = hit.path;
            if (i > path.size()) break;
            key = static_cast<long>(path[path.size() - i]);
        }
        // What an instance drew is its own graphics, named through the instance's display map.
        if (const ZVEntity* drawn = inst ? ZVDrawInstView::Of(inst)->DisplayedEntity(key) : nullptr) {
            entity = zv_ptr<ZVEntity>(const_cast<ZVEntity*>(drawn), 2);
            return 0;
        }
        if (key <= 0 || key % 2 == 1) continue;
        ZVBase* object = ConvertHoopsKey(key);
        ZVEntity* e = object ? object->GetEntityPtr() : nullptr;
        if (!e) return 33;
        if (inContext) {
            // An entity of the displayed part, seen from the part being edited.
            ZVMatrix m;
            doc->DisplayToActive(m);
            entity = zv_ptr<ZVEntity>(doc->GetGDoc().create<ZVEntRefMatrix>(e, m), 2);
        } else {
            entity = zv_ptr<ZVEntity>(e, 2);
        }
        return 0;
    }
    return 33;
}
