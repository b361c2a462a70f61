// ZVEntity: its display segments, redisplay after a change, and moving between attribute
// subsegments.
#include "entities/object/ZVEntity.h"

#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace gfx = zv_entity_graphics;

int ZVEntity::AddToHDB(bool ref) { return DoAddToHDB(ref, true); }

int ZVEntity::DoAddToHDB(bool ref, bool withMatrix) {
    geometryCounted_ = false;
    matrixCounted_ = false;
    Segment segment(this, ref);
    if (segment.IsOpen() && withMatrix) gfx::SetModellingMatrix(GetMatrix());
    DisplayAsNonAssociative();
    return 0;
}

long ZVEntity::AddToHDB(int, double, int, double) const { return 0; }
long ZVEntity::AddToHDB() const { return 0; }

void ZVEntity::NoteDrawnInReplay(bool ref) {
    const ZVStore* store = molecule();
    const auto run = static_cast<std::uint32_t>(store ? store->replay_run() : 0);
    if (run == 0 || GetEitherKey(ref) == 0) return;
    if (drawnInReplay_ != run) {
        drawnInReplay_ = run;
        drawnVariants_ = 0;
    }
    drawnVariants_ |= ref ? 2 : 1;
}

namespace {

// The entity whose update is running: the drawing views hear of it once, after its own display is
// drawn again (a view copies what the entity's display holds).
const ZVEntity* s_updating = nullptr;

// The views of the part's shown sheet that draw the model; none for an entity of a sheet. `lookUp`
// false: only the part the entity was added to (an entity going away must not look up, and so
// remember, the part of its parent: a copy never added anywhere would keep a part that closes
// before the copy is forgotten).
std::vector<ZVDrawInst*> ModelViews(const ZVEntity& e, bool lookUp = true) {
    std::vector<ZVDrawInst*> instances;
    ZVDocumentContext* doc = lookUp ? e.GetDocumentContext() : e.CachedDocumentContext();
    if (!doc || doc->IsDestroying() || e.GetLayout()) return instances;
    doc->GetActiveLayoutInstances(instances);
    return instances;
}

}  // namespace

void ZVEntity::OnUpdate() {
    struct Updating {
        const ZVEntity* outer = s_updating;
        explicit Updating(const ZVEntity* e) { s_updating = e; }
        ~Updating() { s_updating = outer; }
    };
    {
        const Updating updating(this);
        UpdateOwnDisplay();
    }
    // New, changed or back through undo: the views drawing the model follow.
    for (ZVDrawInst* instance : ModelViews(*this)) ZVDrawInstView::Of(instance)->UpdateModelGeometry(this);
}

void ZVEntity::OnDestroy() {
    const std::vector<ZVDrawInst*> views = ModelViews(*this, false);
    ZVBase::OnDestroy();
    for (ZVDrawInst* instance : views) ZVDrawInstView::Of(instance)->ModelEntityGone(this);
}

void ZVEntity::UpdateOwnDisplay() {
    // Displays drawn afresh in this replay lie where they belong; the mark is used up here, so
    // that a later change in the same replay moves them as usual.
    unsigned fresh = 0;
    if (drawnVariants_ != 0) {
        const ZVStore* store = molecule();
        if (store && store->replay_run() != 0 &&
            drawnInReplay_ == static_cast<std::uint32_t>(store->replay_run()))
            fresh = drawnVariants_;
        drawnVariants_ = 0;
    }
    if (fresh == 0) {
        MoveToProperSegment(nullptr);
    } else {
        for (const bool ref : {false, true})
            if (!(fresh & (ref ? 2u : 1u))) MoveToProperSegment(ref, nullptr);
    }
    DisplayAsNonAssociative();
    ZVGraphicsDB& db = gfx::DB();
    if (geometryCounted_) {
        geometryCounted_ = false;
        matrixCounted_ = false;
        UpdateExternal();
        for (const bool ref : {false, true}) {
            if (const long key = GetSegmentKey(ref); key != 0) {
                if (db.KindOf(key) != ZVGKeyKind::Segment) continue;
                db.OpenSegmentByKey(key);
                db.FlushContents(".", "everything");
                db.CloseSegment();
                AddToHDB(ref);
            } else if (GetGeometryKey(ref) != 0) {
                AddToHDB(ref);
            }
        }
    } else if (matrixCounted_) {
        matrixCounted_ = false;
        UpdateExternal();
        for (const bool ref : {false, true}) {
            const long key = GetSegmentKey(ref);
            if (key == 0 || db.KindOf(key) != ZVGKeyKind::Segment) continue;
            db.OpenSegmentByKey(key);
            gfx::SetModellingMatrix(GetMatrix());
            db.CloseSegment();
        }
    }
}

// After OnUpdate, which moved what display the entity kept (a display it lacks has nothing to
// move): a variant drawn here is drawn where it belongs, and is placed once.
void ZVEntity::OnReplayed() {
    ZVBase* parent = Parent();
    if (!parent) return;
    for (const bool ref : {false, true})
        if (GetEitherKey(ref) == 0 && parent->GetSegmentKey(ref) != 0) AddToHDB(ref);
}

void ZVEntity::MoveToProperSegment(const ZVDrawInst* inst) {
    MoveToProperSegment(false, inst);
    MoveToProperSegment(true, inst);
}

void ZVEntity::MoveAllToProperSegments(const std::vector<const ZVEntity*>& entities) {
    ZVBase::MoveChildrenToProperSegments(entities);
    // What MoveToProperSegment tells after each move, with each part's drawing views asked for once.
    // Whether the entity lies on a sheet (a walk up its parents) matters only to a part that shows
    // its model in drawing views.
    std::vector<std::pair<ZVDocumentContext*, std::vector<ZVDrawInst*>>> views;
    // The entities no longer lie in the cache after the moves: each is asked for some places ahead,
    // its first two lines (the document it belongs to lies past the atom's fields).
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (i + kAhead < entities.size()) {
            const char* ahead = reinterpret_cast<const char*>(entities[i + kAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        const ZVEntity* e = entities[i];
        ZVDocumentContext* doc = e ? e->GetDocumentContext() : nullptr;
        if (!doc) continue;
        doc->EntityMovedToNewSegment(e);
        if (s_updating == e || doc->IsDestroying()) continue;
        auto it = std::find_if(views.begin(), views.end(), [doc](const auto& v) { return v.first == doc; });
        if (it == views.end()) {
            views.emplace_back(doc, std::vector<ZVDrawInst*>());
            it = views.end() - 1;
            doc->GetActiveLayoutInstances(it->second);
        }
        if (it->second.empty() || e->GetLayout()) continue;
        for (ZVDrawInst* instance : it->second) ZVDrawInstView::Of(instance)->UpdateModelGeometry(e);
    }
}

void ZVEntity::MoveToProperSegment(bool ref, const ZVDrawInst* inst) {
    ZVBase::MoveToProperSegment(ref, inst);
    if (inst) return;
    ZVDocumentContext* doc = GetDocumentContext();
    if (!doc) return;
    // Part references that show this part draw their own copy of its reference display.
    if (ref) doc->EntityMovedToNewSegment(this);
    // Instances draw the model through their own copies, which follow the entity's new attributes;
    // an entity of a layout is none of the model's. The entity's own update tells them when it ends.
    if (s_updating == this) return;
    for (ZVDrawInst* instance : ModelViews(*this)) ZVDrawInstView::Of(instance)->UpdateModelGeometry(this);
}
