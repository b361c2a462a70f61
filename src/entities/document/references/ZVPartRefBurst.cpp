// Bursting a part reference: the levels and entities its part shows through references become
// geometry of the part that holds the reference, placed, scaled and coloured as the reference
// shows them. The referenced part is left exactly as it was.
#include "entities/document/references/ZVPartRef.h"

#include "core/ZVMatrix.h"
#include "display/ZVUserIndex.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVLiveRefTable.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "services/ZVSolidsSettings.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartTransfer.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_copy_into.h"
#include "platform/objstore/g_experiment.h"

#include <cstddef>

namespace gfx = zv_entity_graphics;

namespace {

bool Alive(const GAtom* a) {
    return a && a->molecule() && !a->is_ghost();
}

// Every entity on `levels` and on the levels below them.
std::vector<ZVEntity*> EntitiesOf(const std::vector<ZVLevel*>& levels) {
    std::vector<ZVEntity*> out;
    for (ZVLevel* top : levels) {
        std::vector<ZVLevel*> all{top};
        for (ZVLevel* below : top->GetChildLevels()) all.push_back(below);
        for (ZVLevel* l : all)
            for (ZVEntity* e : l->entities())
                if (Alive(e)) out.push_back(e);
    }
    return out;
}

}  // namespace

int ZVPartRef::BurstCommon(ZVLevel& into, std::vector<ZVLevel*>& made) {
    made.clear();
    if (!part_ && !suppressed_ && !path_.empty()) (void)LoadRefPart(false);
    ZVPartDoc* holder = GetDocument();
    ZVDatabase* from = part_ ? part_->GetDatabase() : nullptr;
    if (!from || !holder || part_ == holder) return 2;
    ZVStore& source = part_->GetGDoc(false);
    ZVStore& target = holder->GetGDoc(false);

    // Only the levels shown through references, with what they show.
    std::vector<GAtom*> roots;
    for (ZVLevel* l : from->level_list().elements())
        if (l->IsRefDisplayed()) roots.push_back(l);
    if (roots.empty()) return 0;

    std::vector<GAtom*> originals, copies;
    {
        // The copies of the part's own references must find their parts from their new part:
        // they are made from absolute paths, which the rejected transaction takes back from the
        // originals.
        g_experiment unchanged(source);
        originals = g_scan_down(roots, false);
        for (GAtom* a : originals)
            if (auto* nested = dynamic_cast<ZVPartRef*>(a); nested && Alive(nested)) nested->AllowRelativePaths(false);
        copies = g_partial_deep_copy_into(roots, {}, target);
        unchanged.reject();
    }
    if (copies.size() != originals.size()) {
        for (GAtom* c : copies)
            if (Alive(c) && !c->is_internal()) target.forget(c);
        return 2;
    }

    // What is not shown through references is not burst: levels whose reference display is off
    // (with everything below them) and the entities of a level that references do not show.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (!Alive(copies[i])) continue;
        if (const ZVLevel* level = ZVLevel::downcast(originals[i])) {
            if (!level->IsRefDisplayed()) target.forget(copies[i]);
            continue;
        }
        auto* original = ZVEntity::downcast(originals[i]);
        const ZVBase* parent = original ? original->Parent() : nullptr;
        if (original && parent && parent->IsLevel() && !original->DisplayThroughPartRef()) target.forget(copies[i]);
    }
    ZVPartTransfer::CopySolidBodies(*holder, roots, copies, "PartRefBurst");

    for (std::size_t i = 0; i < roots.size(); ++i)
        if (ZVLevel* copy = Alive(copies[i]) ? ZVLevel::downcast(copies[i]) : nullptr) made.push_back(copy);
    if (made.empty()) return 0;
    if (into.AppendLevels(made) != 0) {
        for (ZVLevel* l : made)
            if (Alive(l)) target.forget(l);
        made.clear();
        return 2;
    }

    // The reference's overrides, then its placement with its unit scale and exploded offset.
    ZVMatrix net;
    GetNetMatrix(net);
    const ZVS::XFormType type = net.GetScale() != 1.0 ? ZVS::Scale : ZVS::Rigid;
    const bool colour = (GetColorFlags() & 2) != 0, pen = (GetPenFlags() & 2) != 0,
               style = (GetStyleFlags() & 2) != 0, width = (GetWidthFlags() & 2) != 0;
    for (ZVEntity* e : EntitiesOf(made)) {
        (void)e->RemoveFromGroup();
        if (colour) (void)e->SetColor(GetColor());
        if (pen) (void)e->SetPen(GetPen());
        if (style) (void)e->SetStyle(GetStyle());
        if (width) (void)e->SetWidth(GetWidth());
        (void)e->XFormMove(net, type);
        if (auto* solid = ZVSolid::downcast(e)) solid->SetDirty(true);
        e->Update(nullptr);
        e->UpdateAll();
    }
    return 0;
}

int ZVPartRef::Burst() {
    ZVBase* parent = Parent();
    ZVLevel* level = parent && parent->IsLevel() ? ZVLevel::downcast(parent) : nullptr;
    if (!level) return 1;
    std::vector<ZVLevel*> made;
    if (const int r = BurstCommon(*level, made); r != 0) return r;
    g_forget(this);
    return 0;
}

int ZVPartRef::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVBase* parent = Parent();
    ZVLevel* level = parent && parent->IsLevel() ? ZVLevel::downcast(parent) : nullptr;
    if (!level) return 1;
    std::vector<ZVLevel*> made;
    if (const int r = BurstCommon(*level, made); r != 0) return r;
    for (ZVEntity* e : EntitiesOf(made)) (void)pieces.insert(e);
    return 0;
}

// ---- drawing instances and modeller shapes

void ZVPartRef::AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                              ZVAtomSet<ZVEntity>* set, ZVLiveRefTable* table) const {
    if (!inst) return;
    if (passFlag && (hlrPass || force)) return;
    ZVBase* parent = Parent();
    if (!parent || ZVDrawInstView::Of(inst)->IsBlanked(this)) return;
    const long segment = parent->CreateChildSegment(false, this, inst);
    if (segment == 0) return;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(segment) == kZVGFailed) return;
    const long key = db.OpenSegment("");
    if (key != kZVGFailed) {
        ZVDrawInstView::Of(const_cast<ZVDrawInst*>(inst))->AddDisplayMap(key, this);
        if (const long user = GenerateKey(false); user != 0) db.RenumberKey(key, user, false);
        if (passFlag) {
            if (set && table) const_cast<ZVPartRef*>(this)->BurstForDrawInstHiddenLineDisplay(*set, *table);
        } else if (const long own = GetSegmentKey(false); own != 0) {
            (void)db.IncludeSegmentByKey(own);
        }
        db.CloseSegment();
    }
    db.CloseSegment();
}

void ZVPartRef::BurstForDrawInstHiddenLineDisplay(ZVAtomSet<ZVEntity>& set, ZVLiveRefTable& table) {
    gfx::DB().SetUserIndex(ZVUserIndex::kReferenceDisplay, ZVGUserValue::Int(1));
    BurstForDrawInstHiddenLineDisplay(set, table, *this, {});
}

void ZVPartRef::BurstForDrawInstHiddenLineDisplay(ZVAtomSet<ZVEntity>& set, ZVLiveRefTable& table,
                                                  const ZVPartRef& top, const std::vector<std::uint32_t>& chain) {
    // A suppressed reference shows nothing of its part, in views as in the model.
    if (suppressed_) return;
    if (!part_ && !path_.empty()) (void)LoadRefPart(false);
    ZVDatabase* from = part_ ? part_->GetDatabase() : nullptr;
    ZVStore* target = top.molecule();
    if (!from || !target) return;
    ZVStore& source = part_->GetGDoc(false);
    ZVGraphicsDB& db = gfx::DB();

    // Placed by the open segment and, inside it, scaled into this part's units.
    gfx::SetModellingMatrix(SegmentMatrix());
    const long scaled = db.OpenSegment("");
    if (scaled == kZVGFailed) return;
    ZVMatrix unit;
    if (const double s = GetScale(); s != 1.0) unit.SetScale(s);
    gfx::SetModellingMatrix(unit);
    (void)GetAttrib().AddToHDB();

    std::vector<GAtom*> roots;
    for (ZVLevel* l : from->level_list().elements())
        if (l->IsRefDisplayed()) roots.push_back(l);

    // The copies belong to no level and to no undo step: they live only in the caller's set.
    // Whatever the copy touches of the referenced part is taken back with the transaction.
    std::vector<std::pair<ZVEntity*, ZVEntity*>> shown;  // copy, original
    {
        g_experiment unchanged(source);
        ZVStore::Unrecorded quiet(target);
        const std::vector<GAtom*> originals = g_scan_down(roots, false);
        for (GAtom* a : originals)
            if (auto* nested = dynamic_cast<ZVPartRef*>(a); nested && Alive(nested)) nested->AllowRelativePaths(false);
        std::vector<GAtom*> copies;
        {
            const ZVSolidsSettingsOverride facets(&ZVSolidsCfgVars::bSaveFacets, 1);
            copies = g_partial_deep_copy_into(roots, {}, *target);
        }
        if (copies.size() == originals.size()) {
            for (std::size_t i = 0; i < copies.size(); ++i) {
                auto* original = ZVEntity::downcast(originals[i]);
                auto* copy = Alive(copies[i]) ? ZVEntity::downcast(copies[i]) : nullptr;
                const ZVBase* parent = original ? original->Parent() : nullptr;
                if (!copy || !parent || !parent->IsLevel()) continue;
                if (parent->IsRefDisplayed() && original->DisplayThroughPartRef()) shown.emplace_back(copy, original);
            }
            for (auto& [copy, original] : shown) {
                if (auto* solid = ZVSolid::downcast(copy)) solid->SetBody(ZVModellerShape());
                (void)copy->Reparent(nullptr);
            }
        } else {
            shown.clear();
        }
        // What stays on the copied levels goes with them.
        for (auto it = copies.rbegin(); it != copies.rend(); ++it)
            if (ZVLevel* level = Alive(*it) ? ZVLevel::downcast(*it) : nullptr) {
                for (ZVEntity* e : level->entities())
                    if (Alive(e)) target->forget(e);
                target->forget(level);
            }
        unchanged.reject();
    }

    for (auto& [copy, original] : shown) {
        (void)set.insert(copy);
        std::vector<std::uint32_t> ids = chain;
        ids.push_back(copy->GetID());
        if (auto* nested = dynamic_cast<ZVPartRef*>(original)) {
            // Drawn by the reference it was copied from, which finds its part from its own.
            if (db.OpenSegment("") == kZVGFailed) continue;
            nested->BurstForDrawInstHiddenLineDisplay(set, table, top, ids);
            db.CloseSegment();
            continue;
        }
        const long child = gfx::CreateSegmentForChild(copy, nullptr, nullptr);
        if (child == kZVGFailed || db.OpenSegmentByKey(child) == kZVGFailed) continue;
        // A copy on no level has no parent segment to draw its geometry in: it goes here. Entities
        // with a segment of their own make it here.
        if (const long geometry = copy->AddToHDB(); geometry != 0 && geometry != kZVGFailed)
            (void)copy->UseGeometryKey(false, geometry);
        else
            (void)copy->AddToHDB(false);
        db.CloseSegment();
        ZVIndirectEntRef* live = nullptr;
        {
            ZVStore::Unrecorded quiet(target);
            live = target->create<ZVIndirectEntRef>(static_cast<ZVPartReference*>(const_cast<ZVPartRef*>(&top)), ids);
        }
        if (!table.Add(copy->GetEitherKey(false), live)) {
            ZVStore::Unrecorded quiet(target);
            g_forget(live);
        }
    }
    db.CloseSegment();  // scaled
}

void ZVPartRef::MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs,
                          bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table) const {
    MakeCommon(false, list, inst, withAttribs, false, withLiveRef, ref, table, false);
}

void ZVPartRef::MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs, bool plain,
                           bool, bool, bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table,
                           bool skip) const {
    MakeCommon(true, list, inst, withAttribs, plain, withLiveRef, ref, table, skip);
}

void ZVPartRef::MakeCommon(bool bodies, std::vector<ZVModellerShape>& list, const ZVDrawInst* inst,
                           bool withAttribs, bool plain, bool withLiveRef, const ZVIndirectEntRef* ref,
                           ZVLiveRefTable* table, bool skip) const {
    auto* self = const_cast<ZVPartRef*>(this);
    if (suppressed_) return;  // it shows nothing of its part
    if (!part_ && !path_.empty()) (void)self->LoadRefPart(false);
    ZVDatabase* from = part_ ? part_->GetDatabase() : nullptr;
    if (!from) return;

    // The reference's overrides replace the entities' own values; with all four overridden the
    // entities need not attach theirs.
    ZVBasicAttrib overrides;
    int overridden = 0;
    if ((GetColorFlags() & 2) != 0) overrides.colour = GetColor(), ++overridden;
    if ((GetStyleFlags() & 2) != 0) overrides.style = GetStyle(), ++overridden;
    if ((GetWidthFlags() & 2) != 0) overrides.width = GetWidth(), ++overridden;
    if ((GetPenFlags() & 2) != 0) overrides.pen = GetPen(), ++overridden;
    const bool ownAttribs = withAttribs && overridden < 4;

    // The entities' live references go through this reference: the chain so far, pointed at it,
    // with a place for the entity's ID that each entity fills with its own.
    ZVIndirectEntRef* chain = nullptr;
    ZVStore* chainStore = ref ? ref->molecule() : molecule();
    if (withLiveRef && table && chainStore) {
        ZVStore::Unrecorded quiet(chainStore);
        if (ref) {
            chain = ref->Copy();
            if (chain) {
                (void)chain->SetToEntity(this);
                chain->AppendID(1);
            }
        } else {
            chain = chainStore->create<ZVIndirectEntRef>(static_cast<ZVPartReference*>(self),
                                                         std::vector<std::uint32_t>{1});
        }
    }

    std::vector<ZVModellerShape> local;
    std::vector<ZVLevel*> walk;
    for (ZVLevel* top : from->level_list().elements()) {
        if (!top->IsRefDisplayed()) continue;  // nor anything below it
        walk.push_back(top);
        for (ZVLevel* below : top->GetChildLevels()) walk.push_back(below);
    }
    for (ZVLevel* level : walk) {
        if (!level->IsRefDisplayed()) continue;
        for (ZVEntity* e : level->entities()) {
            if (!Alive(e) || !e->DisplayThroughPartRef()) continue;
            if (bodies)
                e->MakeBodies(local, inst, ownAttribs, plain, true, false, withLiveRef, chain, table, skip);
            else
                e->MakeEdges(local, inst, ownAttribs, withLiveRef, chain, table);
        }
    }
    if (chain) {
        ZVStore::Unrecorded quiet(chainStore);
        g_forget(chain);
    }

    ZVMatrix net;
    GetNetMatrix(net);
    for (ZVModellerShape& shape : local)
        if (const ZVModellerOutcome moved = ZVModellerTransform::Apply(shape, net); !moved.ok())
            ErrorMessage(moved, "api_transform_entity", GetDocument());
    if (withAttribs && overridden > 0) ZVModellerEntityAttribs::UpdateAttribOnENTITYList(overrides, local);
    list.insert(list.end(), local.begin(), local.end());
}
