/*
 * Brings objects from one part's store into another's: a whole part under a chosen placement, or a
 * selection with the levels above it. Both routes deep-copy a list of roots, then finish the
 * copies in stages: solids get bodies, copies are hung on target levels, embedded objects get
 * their items. The body and item stages pair a copy with its original by index, scanning the same
 * roots again, so the source must stay unchanged and the list of copies must keep its order and
 * length. A copy that fails a stage is forgotten but stays in that list.
 */
#include "entities/document/ZVPartTransfer.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVBasicAttrib.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/ZVModellerShape.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_copy_into.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr unsigned kNewLevelName = 221;

// The loops below keep plain pointers across calls to forget, so they ask this again before using
// an entry. Null counts as not alive.
bool Alive(const GAtom* a) {
    return a && a->molecule() && !a->is_ghost();
}

// Solids and the mask types that stand for their parts stay behind when solids are not copied.
bool Taken(const ZVEntity* e, bool copySolids) {
    if (copySolids) return true;
    if (ZVSolid::downcast(e)) return false;
    const int mask = static_cast<int>(e->GetMaskType());
    return mask != 33 && mask != 49 && mask != 50;
}

// The level of number `n` directly below the holder (a level, a sheet, or the part).
ZVLevel* ChildLevel(ZVLevel* level, ZVLayout* layout, ZVDatabase* db, int n) {
    // The first holder that is not null decides, in the order level, sheet, part; a null answer
    // means there is no such level. AddTo picks its holder in the same order, so a search and the
    // insertion after it work on the same list.
    if (level) return level->GetChildLevel(n);
    if (layout) return layout->GetChildLevel(n);
    return db ? db->GetChildLevel(n) : nullptr;
}

int AddTo(ZVLevel* level, ZVLayout* layout, ZVDatabase* db, ZVLevel* child) {
    if (level) return level->AddLevel(child);
    if (layout) return layout->AddLevel(child);
    return db ? db->AddLevel(child) : 29;
}

int Depth(const ZVLevel* level) {
    int d = 0;
    // Counts the ancestors, so a top-level level has depth 0 and its child 1. The limit ends the
    // walk even if damaged parent links form a loop.
    for (const ZVLevel* l = level->GetParentLevel(); l && d < ZVBase::kMaxParentDepth;
         l = l->GetParentLevel())
        ++d;
    return d;
}

// The solids among `copies` take copies of their originals' bodies (the copied records name the
// originals' bodies in the source's modeller part, which the target does not hold). The originals
// are `roots` and what they own, in the order the deep copy made the copies. Each copied body joins
// the target's modeller part, with the original's attributes carried onto it, in one solids state:
// every copy then has a body of its own that undo and saving know. A solid whose body cannot be
// copied is reported by name and forgotten; the others join the target's solids.
void CopyBodies(ZVPartDoc& target, const std::vector<GAtom*>& roots, const std::vector<GAtom*>& copies,
                const char* stateName = "Copy") {
    std::vector<GAtom*> given;
    for (GAtom* a : roots)
        if (a && !a->is_internal()) given.push_back(a);
    // Repeats the walk of the deep copy over the source, which yields the originals in the order
    // of their copies.
    const std::vector<GAtom*> originals = g_scan_down(given, false);
    // Pairs are made by index alone, so lists of different length cannot be matched and no body is
    // copied.
    if (originals.size() != copies.size()) return;
    ZVDatabase* db = target.GetDatabase();
    ZVModellerPart* part = target.GetModellerPart();
    // The state is open only when the target has a modeller part and BeginSolidsState returned 0.
    // The same flag later decides how a body is attached and whether the state is ended.
    const bool inState = part && target.BeginSolidsState() == 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        auto* copy = ZVSolid::downcast(copies[i]);
        const auto* original = ZVSolid::downcast(originals[i]);
        // Skipping moves on in both lists at once, so the later pairs still match.
        if (!copy || !original || copy->is_ghost()) continue;
        const ZVModellerShape body = original->GetBody(true);
        // A solid without a body is turned into a failed outcome here, so it takes the same path
        // as a failed copy: reported, forgotten, and not entered in the target's solids.
        ZVModellerResult<ZVModellerChange> copied =
            body.IsNull()
                ? ZVModellerResult<ZVModellerChange>(ZVModellerOutcome::Failed(
                      ZVModellerOutcome::kWrongShape, "api_deep_copy_entity", "the solid has no body"))
                : ZVModellerSolidOps::CopyBody(body);
        if (!copied.ok() || copied->body.IsNull()) {
            ErrorMessage(copied.outcome(), "api_deep_copy_entity", &target);
            target.GetGDoc(false).forget(copy);
            continue;
        }
        if (inState) {
            const ZVModellerAttribTable* attributes = original->GetAttributes();
            // The attribute table refers to the original body, so its copy is rebound through the
            // copy's history to the new body before both enter the modeller part. The solid then
            // keeps the serial that AddBody returns. An original without attributes gets an empty
            // table.
            copy->SetBodySerial(part->AddBody(
                copied->body, attributes ? attributes->CopyForCopy().Rebind(copied->history, copied->body)
                                         : ZVModellerAttribTable()));
        } else {
            copy->SetBody(copied->body);
        }
        copy->SetDirty(true);
        if (db) db->add_solid(copy);
    }
    if (inState) (void)target.EndSolidsState(stateName, false);
}

// The embedded objects among `copies` take copies of their originals' items into the target's
// storage, entered under the copies' IDs (so call this once the copies are on the target's
// levels). A copy whose item cannot be copied is forgotten: an embedded object without its item
// would show nothing and save nothing. The forgotten copies are returned.
std::vector<GAtom*> CopyOleItems(ZVPartDoc& target, const std::vector<GAtom*>& roots,
                                 const std::vector<GAtom*>& copies) {
    std::vector<GAtom*> dropped;
    // Spares the second walk over the source when nothing embedded was copied.
    if (std::none_of(copies.begin(), copies.end(), [](GAtom* c) { return ZVOleEntity::downcast(c); }))
        return dropped;
    std::vector<GAtom*> given;
    for (GAtom* a : roots)
        if (a && !a->is_internal()) given.push_back(a);
    const std::vector<GAtom*> originals = g_scan_down(given, false);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        auto* copy = ZVOleEntity::downcast(copies[i]);
        if (!copy || !Alive(copy)) continue;
        // Lists of different length leave the original null, so the copy is dropped below. This
        // differs from CopyBodies, which returns without touching its copies in that case.
        auto* original = i < originals.size() && originals.size() == copies.size()
                             ? ZVOleEntity::downcast(originals[i])
                             : nullptr;
        if (original && original->CopyToNewPart(copy, &target) == 0) continue;
        target.GetGDoc(false).forget(copy);
        dropped.push_back(copy);
    }
    return dropped;
}

// The walk starts at the parent, so an object does not count as below itself. The step limit ends
// it if the parent links form a loop.
bool Below(const ZVBase* object, const ZVLevel* level) {
    int steps = 0;
    for (const ZVBase* p = object->Parent(); p && ++steps < ZVBase::kMaxParentDepth; p = p->Parent())
        if (p == level) return true;
    return false;
}

}  // namespace

void ZVPartTransfer::CopySolidBodies(ZVPartDoc& target, const std::vector<GAtom*>& roots,
                                     const std::vector<GAtom*>& copies, const char* stateName) {
    CopyBodies(target, roots, copies, stateName);
}

double ZVPartTransfer::UnitsFactor(const ZVPartDoc& target, unsigned char units, double customScale) {
    const ZVDatabase* db = target.GetDatabase();
    if (!db) return 1.0;
    double factor = 1.0;
    // A failed conversion gives 1.0 whatever was written to the factor, so a caller can multiply
    // by the result without a test of its own.
    if (ZVMath::GetScaleFactor(factor, units, db->GetUnits(), customScale, db->GetUnitScale()) != 0)
        return 1.0;
    return factor;
}

int ZVPartTransfer::ImportPart(ZVPartDoc& target, ZVPartDoc* source, const ZVMatrix& matrix,
                               ZVComposite*& composite, int levelOption, ZVLevel* level, int placement,
                               int levelOffset, const char* groupName, bool copySolids,
                               std::vector<ZVEntity*>* built) {
    if (!source) return 30;
    if (source == &target) return 29;
    ZVDatabase* db = target.GetDatabase();
    ZVDatabase* from = source->GetDatabase();
    if (!db || !from) return 30;
    ZVStore& store = target.GetGDoc(false);
    const ZVS::XFormType type = matrix.GetScale() != 1.0 ? ZVS::Scale : ZVS::Rigid;

    ZVGroup* group = nullptr;
    // The group ID goes in the high byte and the sub-group in the low byte: group 5 with sub-group
    // 3 gives 5 * 256 + 3 = 1283. The ID therefore has to fit in eight bits. Sub-group 0 means
    // none was available, and the import then goes on without a group.
    std::uint16_t groupCode = 0;
    if (groupName && *groupName) {
        group = db->GetGroupByName(groupName, true);
        const unsigned char sub = group ? group->GetNewSubGroup() : 0;
        if (sub == 0)
            group = nullptr;
        else
            groupCode = static_cast<std::uint16_t>((group->GetID() << 8) | sub);
    }

    // Stays null for MergeLevels with option 0; the merge below then uses the active sheet, or the
    // part when no sheet is active.
    ZVLevel* onto = nullptr;
    if (levelOption == 2) {
        if (!level) return 55;
        onto = level;
    } else if (levelOption == 1) {
        onto = target.GetActiveLevel(true, true);
    } else if (placement != MergeLevels) {
        const std::string name = ZVWinApp::LoadString(kNewLevelName);
        onto = store.create<ZVLevel>(nullptr, name.c_str(), 1, true, true, true);
        if (ZVLayout* layout = target.GetActiveLayout())
            (void)layout->AddLevel(onto);
        else
            (void)db->AddLevel(onto);
    }
    if (placement == AsComposite) {
        if (!onto) onto = target.GetActiveLevel(true, true);
        // Made before the deep copy so that the loop over the copies can add members to it as it
        // meets them.
        composite = store.create<ZVComposite>(onto);
        onto->add_entity(composite);
        if (built) built->push_back(composite);
    }

    const std::vector<ZVLevel*> tops = from->level_list().elements();
    std::vector<GAtom*> roots(tops.begin(), tops.end());
    const std::vector<GAtom*> copies = g_partial_deep_copy_into(roots, {}, store);
    // Bodies come before the loop that moves the entities, so a solid already has its own body
    // when the matrix is applied.
    if (copySolids && from->solid_list().size() != 0) CopyBodies(target, roots, copies);

    // The copies of the source's top-level levels come first; placements 0 and 1 keep none of them.
    std::vector<ZVLevel*> levelCopies;
    for (std::size_t i = 0; i < copies.size() && i < tops.size(); ++i)
        if (ZVLevel* l = ZVLevel::downcast(copies[i])) levelCopies.push_back(l);

    std::vector<ZVEntity*> taken, left;
    const bool rigid = matrix.IsRigidTransform();
    for (GAtom* c : copies) {
        // Solids whose body could not be copied are already forgotten at this point and drop out
        // here, so they do not reach the built list.
        ZVEntity* e = Alive(c) ? ZVEntity::downcast(c) : nullptr;
        if (!e) continue;
        if (!Taken(e, copySolids)) {
            // Only noted here and forgotten after the loop, so nothing is removed while the copies
            // are still being placed.
            left.push_back(e);
            continue;
        }
        // Noted before the parent test, so members of copied collections also get their group and
        // update in the last loop, although they are not placed or moved on their own.
        taken.push_back(e);
        ZVBase* parent = e->Parent();
        if (!parent || !parent->IsLevel()) continue;  // a member of a copied collection moves with it
        // MergeLevels matches neither branch: its entities stay on their copied level, which is
        // itself merged or added further down.
        if (placement == OnLevel && onto)
            onto->add_entity(e);
        else if (placement == AsComposite)
            composite->add_entity(e);
        (void)e->XFormMove(matrix, type);
        if (placement != AsComposite && built) built->push_back(e);
        if (auto* solid = ZVSolid::downcast(e); solid && rigid) solid->SetDirty(true);
    }
    // Solids that stay behind leave the levels that are kept.
    for (ZVEntity* e : left)
        if (Alive(e)) store.forget(e);

    if (placement == MergeLevels) {
        ZVLayout* layout = onto ? nullptr : target.GetActiveLayout();
        for (ZVLevel* copy : levelCopies) {
            const int n = copy->GetLevelNumber();
            // With an offset of 100, level 3 becomes 103 and level 0 stays 0. With an offset of
            // -5, level 3 gives -2, which is raised to 0.
            int number = n > 0 ? n + levelOffset : 0;
            if (number < 0) number = 0;
            // Number 0 is not looked up, so unnumbered levels are added separately instead of
            // being merged. The search runs again for each copy and also sees levels added earlier
            // in this loop, so two source levels with the same positive number end up as one.
            ZVLevel* existing = number != 0 ? ChildLevel(onto, layout, onto ? nullptr : db, number) : nullptr;
            if (existing) {
                existing->entity_list_append(copy->entities());
                (void)existing->AppendLevels(copy->level_list());
                // Must follow the two appends, since whatever is still on the copy goes with it.
                store.forget(copy);
            } else {
                (void)AddTo(onto, layout, onto ? nullptr : db, copy);
                // Set after the insertion, so the level ends with this number whatever AddLevel
                // did.
                copy->SetLevelNumber(number);
            }
        }
    } else {
        // The copied levels held the entities only on the way; what is left on them goes with them.
        for (ZVLevel* copy : levelCopies)
            if (Alive(copy)) store.forget(copy);
    }

    // Dropped copies are taken out of the built list too, so the caller is not handed a forgotten
    // object. Those inside a composite were not listed, and erasing them changes nothing.
    for (GAtom* gone : CopyOleItems(target, roots, copies))
        if (built) std::erase(*built, gone);

    for (ZVEntity* e : taken) {
        if (!Alive(e)) continue;
        // Without a target group the copy is detached, so that it does not keep a membership from
        // the source part.
        if (group) {
            e->SetGroup(groupCode);
            group->add_entity(e);
        } else {
            (void)e->RemoveFromGroup();
        }
        e->Update(nullptr);
        e->UpdateAll();
    }
    return 0;
}

// Reduces the request to levels and entities that do not contain each other, rebuilds the levels
// above them as empty shells in the target, deep-copies the rest in one call and hangs each copy
// on the shell of its old holder. One call for the whole selection matters, because pointers
// between objects copied together lead to the copies.
int ZVPartTransfer::CopySelection(ZVPartDoc& source, ZVPartDoc& target,
                                  const std::vector<ZVEntity*>& entities, const std::vector<ZVLevel*>& levels,
                                  const ZVMatrix& matrix) {
    if (&source == &target) return 29;
    ZVDatabase* db = target.GetDatabase();
    if (!db) return 29;
    ZVStore& store = target.GetGDoc(false);

    std::vector<ZVLevel*> given;  // S: whole levels
    for (ZVLevel* l : levels)
        if (Alive(l) && std::find(given.begin(), given.end(), l) == given.end()) given.push_back(l);
    // Nothing below a given level is copied on its own.
    std::erase_if(given, [&](ZVLevel* l) {
        return std::any_of(given.begin(), given.end(), [&](ZVLevel* s) { return s != l && Below(l, s); });
    });
    std::vector<ZVEntity*> chosen;  // E
    std::unordered_set<const ZVEntity*> seen;
    for (ZVEntity* e : entities) {
        if (!Alive(e) || !seen.insert(e).second) continue;
        if (std::any_of(given.begin(), given.end(), [&](ZVLevel* s) { return Below(e, s); })) continue;
        chosen.push_back(e);
    }
    // A: the levels above what is copied, which keep the tree without their other members.
    std::vector<ZVLevel*> above;
    // Climbs to the top of the tree from the level it is given and notes each level once, however
    // many chosen objects share it.
    auto addAncestors = [&](ZVLevel* l) {
        for (; l; l = l->GetParentLevel())
            if (std::find(given.begin(), given.end(), l) == given.end() &&
                std::find(above.begin(), above.end(), l) == above.end())
                above.push_back(l);
    };
    for (ZVEntity* e : chosen) addAncestors(e->GetLevel());
    for (ZVLevel* s : given) addAncestors(s->GetParentLevel());
    // Parents must come before children, because the loop below looks up the parent's shell when
    // it places a level. For an entity on C, under B, under A, the list arrives as C, B, A with
    // depths 2, 1, 0 and leaves as A, B, C. Levels of equal depth keep the order in which they
    // were met.
    std::stable_sort(above.begin(), above.end(), [](ZVLevel* a, ZVLevel* b) { return Depth(a) < Depth(b); });

    // Leads from a source ancestor to its shell in the target; both placing loops below use it to
    // find the new parent.
    std::unordered_map<const ZVLevel*, ZVLevel*> shell;
    std::vector<ZVLevel*> tops;
    for (ZVLevel* a : above) {
        // Created afresh instead of deep-copied, since a deep copy would bring along everything on
        // the level.
        ZVLevel* copy = store.create<ZVLevel>(nullptr, a->GetDescriptor().c_str(), a->GetLevelNumber(),
                                              a->IsDisplayedFlagSet(), a->IsSelectableFlagSet(),
                                              a->IsRefDisplayedFlagSet());
        ZVBasicAttrib values;
        a->GetAttrib(values);
        (void)copy->SetAttrib(values);
        auto parent = shell.find(a->GetParentLevel());
        if (parent != shell.end()) {
            (void)parent->second->AddLevel(copy);
        } else {
            (void)db->AddLevel(copy);
            // The list of tops holds just the levels placed directly in the part, which is what
            // the final transform needs.
            tops.push_back(copy);
        }
        copy->SetLevelNumber(a->GetLevelNumber());
        shell[a] = copy;
    }

    std::vector<GAtom*> roots;
    // Levels go first and entities second; the placing loop tells them apart by index and relies
    // on this order.
    for (ZVLevel* s : given) roots.push_back(s);
    for (ZVEntity* e : chosen) roots.push_back(e);
    const std::vector<GAtom*> copies = g_partial_deep_copy_into(roots, {}, store);
    if (const ZVDatabase* own = source.GetDatabase(); own && own->solid_list().size() != 0)
        CopyBodies(target, roots, copies);
    // Copies beyond the number of roots belong to objects the roots own and are already held by
    // their copied owners, so they need no placing.
    for (std::size_t i = 0; i < roots.size() && i < copies.size(); ++i) {
        if (i < given.size()) {
            ZVLevel* copy = ZVLevel::downcast(copies[i]);
            if (!copy) continue;
            auto parent = shell.find(given[i]->GetParentLevel());
            if (parent != shell.end()) {
                (void)parent->second->AddLevel(copy);
            } else {
                (void)db->AddLevel(copy);
                tops.push_back(copy);
            }
            copy->SetLevelNumber(given[i]->GetLevelNumber());
        } else {
            ZVEntity* copy = ZVEntity::downcast(copies[i]);
            // With two levels and three entities, copies 0 and 1 are the levels and copy 2 belongs
            // to chosen entity 2 - 2 = 0.
            ZVLevel* home = chosen[i - given.size()]->GetLevel();
            auto parent = shell.find(home);
            if (copy && parent != shell.end()) parent->second->add_entity(copy);
        }
    }
    (void)CopyOleItems(target, roots, copies);
    // Done last, when the tree is complete. Starting from the tops alone reaches what hangs below
    // them once; transforming nested levels separately as well would move their contents twice.
    if (!matrix.IsIdentity())
        for (ZVLevel* top : tops) {
            top->TransformChildren(matrix);
            top->Update(nullptr);
        }
    return 0;
}
