// ZVSmartCur: one prompt's smart cursor. Evaluate finds the candidates under the cursor and
// chooses among them (a snap in position mode, one or two entities in the entity modes), Toggle
// steps through the alternatives, Show marks the choice, and MakeLocation and GetEntity hand it to
// the prompt. Entities are kept by handle and checked again before they are handed out.
#include "select/ZVSmartCur.h"

#include "app/commands/ZVInputScript.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVPartViewCore.h"
#include "app/views/ZVScreenMetrics.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVArc.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVIntersectLoc.h"
#include "entities/locations/ZVMidpointLoc.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVEntity.h"
#include "entities/solids/ZVSolid.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPick.h"
#include "select/ZVSmartCurState.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

using namespace zv_smartcur;

namespace {

constexpr unsigned char kHighlightColour = 69;
constexpr unsigned kTooltipTexts = 690;  // 690 nearest, 691-697 kinds 1-7

std::string& TooltipText() {
    static std::string text;
    return text;
}

bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// Composites come before their members, solids before their faces; what is seen through a
// drawing instance after what is not. Lower numbers are offered first.
int Priority(int maskType, unsigned long flags, bool throughInstance) {
    int priority = 0;
    if (maskType == 8)
        priority = (flags & ZVSel::kOwner) ? 0 : 3;
    else if ((maskType >= 32 && maskType <= 35) || maskType == 41 || maskType == 52)
        priority = 2;
    else if (maskType == 43 || maskType == 47)
        priority = 1;
    return priority + (throughInstance ? 4 : 0);
}

bool SameHighlight(const Highlighted& a, const Highlighted& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i)
        if (a.entity[i] != b.entity[i] || !(a.inst[i] == b.inst[i])) return false;
    return true;
}

// Takes the highlight off what is highlighted; true when something was.
bool Unhighlight(ZVSmartCur::State& s, bool redraw) {
    const bool any = s.highlighted.count > 0;
    for (int i = 0; i < s.highlighted.count; ++i)
        if (ZVEntity* e = s.highlighted.entity[i].get()) e->Unhighlight(redraw);
    if (any) s.highlighted = Highlighted{};  // with nothing highlighted, every entry is empty already
    return any;
}

// Highlights `want` instead of what is highlighted; true when that changed anything.
bool SetHighlight(ZVSmartCur::State& s, const Highlighted& want) {
    if (SameHighlight(s.highlighted, want)) return false;
    Unhighlight(s, false);
    for (int i = 0; i < want.count; ++i)
        if (ZVEntity* e = want.entity[i].get()) e->Highlight(kHighlightColour, false, 0);
    s.highlighted = want;
    return true;
}

Highlighted HighlightOf(const ZVSmartCur::State& s, int index) {
    Highlighted h;
    if (index >= 0 && index < s.count) {
        h.entity[0] = s.candidates[index].entity;
        h.inst[0] = s.candidates[index].inst;
        h.count = 1;
    }
    return h;
}

// The candidate that holds highlighted entity `which`; -1 when none does.
int FindHighlighted(const ZVSmartCur::State& s, int which) {
    if (which >= s.highlighted.count) return -1;
    for (int i = 0; i < s.count; ++i)
        if (s.candidates[i].entity == s.highlighted.entity[which] &&
            s.candidates[i].inst == s.highlighted.inst[which])
            return i;
    return -1;
}

}  // namespace

namespace zv_smartcur {

InstRef InstRef::Of(ZVDrawInst* inst) {
    return InstRef{inst ? inst->GenerateKey(false) : 0};
}

ZVDrawInst* InstRef::Get() const {
    ZVBase* owner = key != 0 ? ZVBase::ConvertHoopsKey(key) : nullptr;
    return owner ? owner->GetDrawInst() : nullptr;
}

}  // namespace zv_smartcur

ZVSmartCur::ZVSmartCur(int mode, int snaps) : state_(new State) {
    state_->mode = mode;
    state_->snaps = snaps;
}

ZVSmartCur::~ZVSmartCur() {
    Erase(true);
    delete state_;
}

const std::string& ZVSmartCur::LastTooltipText() {
    return TooltipText();
}
int ZVSmartCur::CandidateCount() const {
    return state_->count;
}
int ZVSmartCur::CurrentKind() const {
    return state_->count > 0 ? state_->kind : -1;
}

// ---- evaluation ---------------------------------------------------------------------------------

namespace {

// Adds an entity the resolver handed back; false when it is no candidate.
bool AddCandidate(ZVSmartCur::State& s, const zv_ptr<ZVEntity>& entity, ZVDrawInst* inst, unsigned long flags,
                  int snaps, long hitKey) {
    ZVEntity* e = entity.get();
    if (!e || s.count >= kMaxCandidates) return false;
    const InstRef ref = InstRef::Of(inst);
    // An owner reached from two hits is one candidate.
    for (int i = 0; i < s.count; ++i)
        if (s.candidates[i].entity == entity && s.candidates[i].inst == ref) return false;
    // Edges of solids count as the curves they are, unless the owner is wanted.
    const bool edges = g_bSelectingEdges;
    if (!(flags & ZVSel::kOwner)) g_bSelectingEdges = false;
    const int maskType = static_cast<int>(e->GetMaskType());
    g_bSelectingEdges = edges;
    if (s.mode == ZVSmartCur::Position && !MaskTypeOffers(maskType, snaps)) return false;
    const auto at = static_cast<std::size_t>(s.count);
    if (at < s.candidates.size()) {
        s.candidates[at] = Candidate{};
    } else {
        if (s.candidates.empty()) s.candidates.reserve(kMaxCandidates);
        s.candidates.emplace_back();
    }
    Candidate& c = s.candidates[at];
    c.entity = entity;
    c.inst = ref;
    c.maskType = maskType;
    c.hitKey = hitKey;
    // In the model first; a view of the sheet places it below.
    (void)ZVMathEntity::BuildWorldMatrix(entity, nullptr, c.world);
    c.model = c.world;
    if (const ZVPartDoc* doc = s.doc.Get()) {
        ZVMatrix toSheet;
        if (SheetViewOf(*doc, e, inst, &toSheet)) {
            c.world *= toSheet;
            c.onSheet = true;
        }
    }
    if (s.mode != ZVSmartCur::Position) c.priority = Priority(maskType, flags, inst != nullptr);
    ++s.count;
    return true;
}

}  // namespace

void ZVSmartCur::Evaluate(unsigned long flags, zv_ptr_set<ZVEntity>* taken) {
    State& s = *state_;
    s.count = 0;
    // Ctrl inverts the setting of the mode.
    const bool setting = s.mode == Position ? IsPosEnabled() : IsEntEnabled();
    if (setting == ZVHeldKeys::Ctrl()) {
        Erase(true);
        return;
    }
    s.shift = ZVHeldKeys::Shift();
    int snaps = s.snaps & GetSnap();
    if (s.shift) snaps |= kNearest;

    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    ZVCoord world;
    auto* view = frame ? dynamic_cast<ZVPartViewCore*>(frame->GetLastWorldCoord(world)) : nullptr;
    ZVPartDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc || !Finite(world)) {
        Erase(true);
        return;
    }
    // Another part under the cursor: what was shown in the old one goes first.
    if (!(s.doc == doc)) Erase(true);
    s.view = view;
    s.doc = doc;
    s.cursorWorld = world;
    if (!ToPixels(s, world, s.cursorPx, s.cursorPy)) {
        Erase(true);
        return;
    }
    if (s.mode == Position) flags = (flags | ZVSel::kPickedOnly) & ~(ZVSel::kOwner | ZVSel::kDrawInstItself);
    const bool layout = doc->InLayoutMode();
    s.unhighlightUpdates = layout && (flags & ZVSel::kAnyDrawInst);

    const std::vector<ZVGPickHit> hits = PickAtCursor(s, flags);
    ZVDrawInst* active = hits.empty() ? nullptr : ActivePickDrawInst(*doc, flags);
    const int limit = s.shift ? 1 : kMaxCandidates;
    for (const ZVGPickHit& hit : hits) {
        if (s.count >= limit) break;
        zv_ptr<ZVEntity> entity;
        ZVDrawInst* inst = nullptr;
        if (ZVEntity::ConvertHoopsSelection(hit, entity, inst, !(flags & ZVSel::kNoReferences), doc) != 0)
            continue;
        // Without Shift every entity of the owner walk that may be taken is a candidate, the one the
        // resolver chose first; with Shift only that one.
        zv_ptr_set<ZVEntity> walk;
        if (!ResolvePickedEntity(entity, inst, flags, layout, active, taken, s.shift ? nullptr : &walk, view,
                                 &world, nullptr))
            continue;
        AddCandidate(s, entity, inst, flags, snaps, static_cast<long>(hit.geometry));
        for (auto it = walk.begin(); it.valid() && s.count < limit; ++it)
            AddCandidate(s, zv_ptr<ZVEntity>(*it), inst, flags, snaps, static_cast<long>(hit.geometry));
    }
    if (s.count == 0) {
        Erase(true);
        return;
    }
    view->GetDisplayMatrix(s.viewMatrix);
    s.cursorView = world;
    doc->ActiveToDisplay(s.cursorView);
    s.viewMatrix.Divide(s.cursorView);

    if (s.mode != Position) {
        ChooseEntities();
    } else {
        ChooseSnap(snaps);
    }
}

void ZVSmartCur::ChooseEntities() {
    State& s = *state_;
    bool keep = false;
    if (s.toggled) {
        const int f1 = FindHighlighted(s, 0), f2 = FindHighlighted(s, 1);
        if (s.mode == OneEntity) {
            if (f1 >= 0) {
                s.first = f1;
                keep = true;
            } else if (std::min(s.first, s.count - 1) > 0) {
                s.first = std::min(s.first, s.count - 1);
                keep = true;
            }
        } else if (f1 >= 0 && f2 >= 0) {
            s.first = f1, s.second = f2;
            keep = true;
        } else {
            keep = s.first >= 0 && s.second >= 0 && s.first < s.count && s.second < s.count;
        }
        if (!keep) s.toggled = false;
    }
    if (!keep) {
        s.first = 0;
        s.second = s.count > 1 ? 1 : -1;
        if (s.mode == OneEntity) {
            // The first candidate of the lowest priority present.
            for (int i = 1; i < s.count; ++i)
                if (s.candidates[i].priority < s.candidates[s.first].priority) s.first = i;
        }
    }
    Show();
}

void ZVSmartCur::ChooseSnap(int snaps) {
    State& s = *state_;
    for (int i = 0; i < s.count; ++i) {
        FindSnaps(s, i, snaps);
        if (s.shift || s.count < 2 || s.candidates[i].maskType == 1) continue;
        for (int j = i + 1; j < s.count; ++j) {
            if (snaps & kX3d) IntersectPair(s, i, j, false);
            if (snaps & kX2d) IntersectPair(s, i, j, true);
        }
    }
    if (s.shift) {
        s.toggled = false;
        if (!(s.candidates[0].found & kNearest)) {  // no nearest point: nothing to show
            s.count = 0;
            Erase(true);
            return;
        }
        s.first = 0;
        s.kind = s.foundKind = 0;
        Show();
        return;
    }
    // The search radius in pixels; the nearest point within it wins, the strictly smaller distance
    // deciding, so earlier candidates and earlier kinds win ties. A centre is not measured: it
    // counts as lying exactly on the radius.
    const double radius = ZVScreenMetrics::PixelsPerMm() * GetSelProx() * 25.4;
    double best = 1e10;
    int bestIndex = -1, bestKind = -1;
    for (int i = 0; i < s.count; ++i) {
        Candidate& c = s.candidates[i];
        for (int kind = 0; kind < 8; ++kind) {
            const int bit = KindBit(kind);
            if (!(c.found & bit)) continue;
            double distance = radius;
            if (kind != 3) {
                double x = 0.0, y = 0.0;
                if (!ToPixels(s, c.points[kind], x, y) ||
                    !(std::hypot(x - s.cursorPx, y - s.cursorPy) <= radius)) {
                    c.found &= ~bit;
                    continue;
                }
                distance = std::hypot(x - s.cursorPx, y - s.cursorPy);
            }
            if (distance < best) best = distance, bestIndex = i, bestKind = kind;
        }
    }
    if (s.toggled) {
        // The user's choice stays while its candidate still offers the kind.
        const int h = FindHighlighted(s, 0);
        if (h >= 0 && s.kind >= 0 && (s.candidates[h].found & KindBit(s.kind))) {
            s.first = h;
            Show();
            return;
        }
        s.toggled = false;
    }
    if (bestIndex < 0) {
        s.count = 0;
        Erase(true);
        return;
    }
    s.first = bestIndex;
    s.kind = s.foundKind = bestKind;
    Show();
}

// ---- toggle ---------------------------------------------------------------------------------------

void ZVSmartCur::Toggle() {
    State& s = *state_;
    if (s.count == 0 || s.kind == 0 || s.highlighted.count == 0) return;
    if (s.mode == Position) {
        if (s.first < 0 || s.kind < 0) return;
        int first = s.first, kind = s.kind;
        const Candidate& c = s.candidates[first];
        bool stepped = false;
        for (int step = 0; step < 7 && !stepped; ++step) {
            kind = kind % 7 + 1;
            if (kind == s.foundKind) break;
            stepped = (c.found & KindBit(kind)) != 0;
        }
        if (!stepped) {
            // Back at the kind evaluation found: the next candidate that offers anything, with
            // its first kind.
            kind = -1;
            for (int n = 1; n <= s.count && kind < 0; ++n) {
                const int next = (s.first + n) % s.count;
                for (int k = 1; k < 8 && kind < 0; ++k)
                    if (s.candidates[next].found & KindBit(k)) first = next, kind = k;
            }
            if (kind < 0) return;
            s.foundKind = kind;
        }
        if (first == s.first && kind == s.kind) {
            s.toggled = false;
        } else {
            s.first = first;
            s.kind = kind;
            s.toggled = true;
        }
        Show();
        return;
    }
    if (s.mode == OneEntity) {
        if (s.count < 2 || s.first < 0) return;
        const int priority = s.candidates[s.first].priority;
        int next = -1;
        for (int i = s.first + 1; i < s.count && next < 0; ++i)
            if (s.candidates[i].priority == priority) next = i;
        for (int p = priority + 1; p <= 7 && next < 0; ++p)
            for (int i = 0; i < s.count && next < 0; ++i)
                if (s.candidates[i].priority == p) next = i;
        for (int p = 0; p <= 7 && next < 0; ++p)
            for (int i = 0; i < s.count && next < 0; ++i)
                if (s.candidates[i].priority == p) next = i;
        if (next < 0) return;
        s.first = next;
        s.toggled = true;
        Show();
        return;
    }
    // Two entities: every pair (first, second) with first below second, in turn.
    if (s.count < 3) return;
    int first = s.first, second = s.second + 1;
    if (second >= s.count) first = first + 1, second = first + 1;
    if (second >= s.count) first = 0, second = 1;
    s.first = first;
    s.second = second;
    s.toggled = true;
    Show();
}

// ---- display --------------------------------------------------------------------------------------

void ZVSmartCur::Show() {
    State& s = *state_;
    ZVPartDoc* doc = s.doc.Get();
    if (!doc || s.first < 0 || s.first >= s.count) return;
    if (s.mode == OneEntity) {
        if (SetHighlight(s, HighlightOf(s, s.first))) doc->UpdateTempDisplay();
        return;
    }
    if (s.mode == TwoEntities) {
        Highlighted want = HighlightOf(s, s.first);
        if (s.count >= 2 && s.second >= 0 && s.second < s.count) {
            want.entity[1] = s.candidates[s.second].entity;
            want.inst[1] = s.candidates[s.second].inst;
            want.count = 2;
        }
        SetHighlight(s, want);
        doc->UpdateTempDisplay();
        return;
    }
    if (s.kind < 0 || s.kind > 7) return;
    const Candidate& c = s.candidates[s.first];
    Highlighted want = HighlightOf(s, s.first);
    if (s.kind == 6 || s.kind == 7) {
        const Crossing& x = c.crossings[s.kind - 6];
        want.entity[1] = x.other;
        want.inst[1] = x.otherInst;
        want.count = 2;
    }
    bool changed = SetHighlight(s, want);
    const ZVCoord& point = c.points[s.kind];
    const bool wasShown = s.markersShown;
    if (!s.markersShown || point != s.lastSnap) {
        doc->DrawSCMarkers(point);
        changed = true;
    }
    s.markersShown = true;
    s.lastSnap = point;
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->SetLastWorldSnap(point);
    if (IsTooltipEnabled()) {
        std::string text;
        if (c.found & kNearest)
            text = ZVWinApp::LoadString(kTooltipTexts);
        else if (s.kind >= 1)
            text = ZVWinApp::LoadString(kTooltipTexts + static_cast<unsigned>(s.kind));
        if (ZVSmartCurTooltip* tip = Tooltip(); tip && (!wasShown || changed || text != TooltipText()))
            tip->Show(s.view, static_cast<int>(s.cursorPx), static_cast<int>(s.cursorPy), text);
        TooltipText() = text;
    }
    if (changed) doc->UpdateTempDisplay();
}

void ZVSmartCur::Erase(bool update) {
    State& s = *state_;
    s.toggled = false;
    bool changed = Unhighlight(s, s.unhighlightUpdates);
    ZVPartDoc* doc = s.doc.Get();
    if (s.mode == Position && s.markersShown) {
        s.markersShown = false;
        if (IsTooltipEnabled()) {
            if (ZVSmartCurTooltip* tip = Tooltip()) tip->Hide();
            TooltipText().clear();
        }
        if (doc) doc->EraseSCMarkers();
        s.lastSnap = ZVCoord(kNoPoint, kNoPoint, kNoPoint);
        changed = true;
    }
    if (update && changed && doc) doc->UpdateTempDisplay();
}

// ---- results --------------------------------------------------------------------------------------

ZVDrawInst* ZVSmartCur::GetSnapSheetView() const {
    const State& s = *state_;
    if (s.count == 0 || s.first < 0 || s.first >= s.count) return nullptr;
    const Candidate& c = s.candidates[s.first];
    return c.onSheet ? c.inst.Get() : nullptr;
}

bool ZVSmartCur::GetSnapPoint(ZVCoord& point) const {
    const State& s = *state_;
    if (s.count == 0 || s.first < 0 || s.first >= s.count || s.kind < 0 || s.kind > 7) return false;
    point = s.candidates[s.first].points[s.kind];
    return true;
}

ZVLocation* ZVSmartCur::MakeLocation() {
    State& s = *state_;
    if (s.count == 0 || s.first < 0 || s.first >= s.count) return nullptr;
    if (Unhighlight(s, s.unhighlightUpdates))
        if (ZVPartDoc* doc = s.doc.Get()) doc->UpdateTempDisplay();
    ZVPartDoc* doc = s.doc.Get();
    const Candidate& c = s.candidates[s.first];
    // What was deleted since the cursor found it is not taken.
    if (!doc || !c.entity.get() || (c.inst.key != 0 && !c.inst.Get())) return nullptr;
    ZVDrawInst* inst = c.inst.Get();
    ZVStore& store = doc->GetGDoc();
    const int kind = s.kind;
    if (kind < 0 || kind > 7) return nullptr;
    // Locations hold model points for what is seen through a view (they answer them on the
    // sheet): the snap found on the sheet goes back into the model.
    ZVCoord point = c.points[kind];
    if (c.onSheet && inst) inst->LayoutToModel(point);
    switch (kind) {
        case 0:
            return store.create<ZVAlongEntLoc>(point, c.entity, c.nearLength, true, true, inst, nullptr);
        case 1:
        case 4:
            return store.create<ZVMidpointLoc>(point, c.entity, inst, nullptr);
        case 2:
            return store.create<ZVEndEntLoc>(point, c.entity, c.endStart, c.endSegment, inst, nullptr);
        case 3:
            if (c.maskType == 3)
                return store.create<ZVCenterLoc>(point, zv_ptr<ZVArc>(c.entity), inst, nullptr);
            // A fixed point follows nothing: it keeps the snap as found (on the sheet through a view).
            if (c.maskType == 5) return store.create<ZVLocation>(c.points[kind], inst, nullptr);
            return nullptr;
        case 5:
            if (c.maskType != 3) return nullptr;
            return store.create<ZVRadialLoc>(point, zv_ptr<ZVArc>(c.entity), false, c.quadrantAngle, inst,
                                             nullptr);
        default: {
            const Crossing& x = c.crossings[kind - 6];
            if (!x.other.get() || (x.otherInst.key != 0 && !x.otherInst.Get())) return nullptr;
            ZVIntersectLoc* loc = store.create<ZVIntersectLoc>(point, c.entity, x.other, x.segment1,
                                                               x.segment2, x.t1, x.t2, inst, nullptr);
            if (loc && kind == 7) loc->Set2DIntersection(c.onSheet && inst ? ModelPlane(s, *inst) : s.viewMatrix);
            return loc;
        }
    }
}

bool ZVSmartCur::GetEntity(int which, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, int* segment,
                           double* parameter, bool keepHighlight) {
    State& s = *state_;
    if (which < 0 || which > 1 || which >= s.count) return false;
    if (!keepHighlight && Unhighlight(s, s.unhighlightUpdates))
        if (ZVPartDoc* doc = s.doc.Get()) doc->UpdateTempDisplay();
    const int index = which == 0 ? s.first : s.second;
    if (index < 0 || index >= s.count) return false;
    const Candidate& c = s.candidates[index];
    // What was deleted since the cursor found it is not taken.
    ZVEntity* e = c.entity.get();
    if (!e || (c.inst.key != 0 && !c.inst.Get())) return false;
    entity = c.entity;
    inst = c.inst.Get();
    if (segment && parameter) {
        ZVCoord nearest;
        int seg = 1;
        double t = 0.0, distance = 0.0;
        const int found =
            e->NearPt(s.cursorWorld, true, nearest, seg, t, distance, false, false, &s.viewMatrix, &c.world);
        if (found == 0 || found == 76) *segment = seg, *parameter = t;
    }
    return true;
}
