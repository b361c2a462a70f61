// Bursting a part reference: the levels and entities its part shows through references become
// geometry of the part that holds the reference, placed, scaled and coloured as the reference
// shows them. The referenced part is left exactly as it was.
#include "entities/document/ZVPartRef.h"

#include "core/ZVMatrix.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartTransfer.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_copy_into.h"
#include "platform/objstore/g_experiment.h"

#include <cstddef>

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
