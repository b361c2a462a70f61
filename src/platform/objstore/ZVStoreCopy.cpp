// Deep copies and downward scans of ZVStore. A copy is made from the original's undo image, read
// into a default instance with the serials of the copied set mapped to those of their copies, so
// every field (links of tree nodes included) is copied exactly and pointers within the set lead
// to the copies.
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_copy_into.h"

#include "base/ZVAssert.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_ptr_visit_stream.h"

#include <algorithm>
#include <unordered_set>

std::vector<GAtom*> g_scan_down(const std::vector<GAtom*>& atoms, bool gatherWeak) {
    std::unordered_set<GAtom*> seen;
    std::vector<GAtom*> out;
    std::vector<GAtom*> side;
    for (GAtom* a : atoms)
        if (a && !a->is_ghost() && seen.insert(a).second) out.push_back(a);
    const GAtom* current = nullptr;
    g_ptr_for_each walk(
        [&](g_ptr_base& p) {
            GAtom* t = p.get();
            if (!t) return;
            if (current->owns_target_of(p)) {
                if (seen.insert(t).second) out.push_back(t);
            } else if (gatherWeak && (p.behaviors() & kPtrDepends) != 0 && !seen.count(t)) {
                side.push_back(t);
            }
        },
        g_stream::undo, true);
    for (std::size_t i = 0; i < out.size(); ++i) {
        current = out[i];
        walk.scan(*out[i]);
    }
    for (GAtom* t : side)
        if (seen.insert(t).second) out.push_back(t);
    return out;
}

namespace {
// The copies of `atoms` and what they own, made in `into`, or each in its original's store.
std::vector<GAtom*> Copy(const std::vector<GAtom*>& atoms, const std::vector<GAtom*>& shared, ZVStore* into) {
    const std::unordered_set<GAtom*> keep(shared.begin(), shared.end());
    std::vector<GAtom*> given;
    for (GAtom* a : atoms)
        if (a && !keep.count(a) && !a->is_internal()) given.push_back(a);
    // An owned atom is never shared between an original and its copy.
    std::vector<GAtom*> set = g_scan_down(given, false);
    set.erase(std::remove_if(set.begin(), set.end(), [&](GAtom* a) { return keep.count(a) != 0; }), set.end());

    // The copies are made in the originals' serial order, so that two copies of one store compare
    // by serial as their originals do: a search tree keyed on its elements' serials (an entity
    // container's) stays ordered when its elements are copied with it. Originals of several stores
    // copied into one keep the order of their stores' numbers.
    std::vector<std::size_t> bySerial(set.size());
    for (std::size_t i = 0; i < set.size(); ++i) bySerial[i] = i;
    std::sort(bySerial.begin(), bySerial.end(), [&](std::size_t x, std::size_t y) {
        const std::uint32_t sx = set[x]->molecule()->number(), sy = set[y]->molecule()->number();
        return sx != sy ? sx < sy : set[x]->serial() < set[y]->serial();
    });
    std::vector<GAtom*> copies(set.size(), nullptr);
    std::unordered_map<ZVStore*, g_id_map> ids;
    for (std::size_t i : bySerial) {
        GAtom* a = set[i];
        ZVStore* store = a->molecule();
        ZV_ASSERT(store, "deep copy of an atom outside a store");
        std::unique_ptr<GAtom> fresh = a->type().construct();
        ZV_ASSERT(fresh, "deep copy of an abstract type");
        GAtom* c = (into ? into : store)->adopt(std::move(fresh));
        ids[store].add(a->serial(), c->serial());
        copies[i] = c;
    }
    for (auto& [store, map] : ids) map.finish();
    for (std::size_t i = 0; i < set.size(); ++i) {
        ZVStore* store = set[i]->molecule();
        const std::string image = store->image(*set[i]);
        g_stream in(g_stream::undo, g_encoding::binary, store, reinterpret_cast<const std::uint8_t*>(image.data()),
                    image.size());
        in.set_id_map(&ids[store], false);
        {
            const g_copy_target_scope target(into && into != store ? into : nullptr);
            copies[i]->stream(in);
        }
        ZV_ASSERT(in.ok(), "a deep copy did not read its image back");
        (into ? into : store)->bind_pointers(copies[i]);
    }
    for (GAtom* c : copies) c->initialize();
    return copies;
}
}  // namespace

std::vector<GAtom*> g_partial_deep_copy(const std::vector<GAtom*>& atoms, const std::vector<GAtom*>& shared) {
    return Copy(atoms, shared, nullptr);
}

std::vector<GAtom*> g_partial_deep_copy_into(const std::vector<GAtom*>& atoms, const std::vector<GAtom*>& shared,
                                             ZVStore& into) {
    return Copy(atoms, shared, &into);
}

std::vector<GAtom*> g_deep_copy(const std::vector<GAtom*>& atoms) { return g_partial_deep_copy(atoms, {}); }
