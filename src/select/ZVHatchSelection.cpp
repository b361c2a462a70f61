// The closed border of a hatch: the user picks one curve, and the border is walked from curve to
// touching curve until it comes back to the first. At each step the curves whose boxes meet the
// current curve's box are intersected with it in the construction plane, and the touching curve
// that continues the walk in the direction the first pick chose is taken.
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVEntInput.h"
#include "select/ZVPick.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr unsigned kHatchPrompt = 10579;
constexpr unsigned kNotClosed = 10580;
constexpr double kBoxMargin = 1e-8;

// A curve that touches the current one, where it touches.
struct Touch {
    zv_ptr<ZVEntity> candidate;
    ZVDrawInst* inst = nullptr;
    double currentParameter = 0.0;
    int currentSegment = 0;
    double candidateParameter = 0.0;
    int candidateSegment = 0;
};

struct Candidate {
    zv_ptr<ZVEntity> entity;
    ZVDrawInst* inst = nullptr;
};

// The entities shown in `view` inside the box of `current` (world axes, widened a little in x and
// y), accepted by the pick resolver, other than `current` itself.
std::vector<Candidate> FindCandidates(ZVPartDoc& doc, ZVPartView* view, const zv_ptr<ZVEntity>& current,
                                      ZVDrawInst* currentInst) {
    std::vector<Candidate> out;
    auto* core = dynamic_cast<ZVPartViewCore*>(view);
    ZVEntity* entity = current.get();
    if (!core || !entity || core->GetViewKey() == 0 || core->PixelWidth() <= 0 || core->PixelHeight() <= 0)
        return out;
    ZVMatrix place;
    ZVMathEntity::BuildWorldMatrix(current, currentInst, place);
    ZVCoord lo, hi;
    if (entity->BBox(lo, hi, nullptr, &place) != 0) return out;
    lo = ZVCoord(lo.x() - kBoxMargin, lo.y() - kBoxMargin, lo.z());
    hi = ZVCoord(hi.x() + kBoxMargin, hi.y() + kBoxMargin, hi.z());

    // The box's corners in the view's window; the pick takes what meets the rectangle around them.
    double wx0 = 1e300, wy0 = 1e300, wx1 = -1e300, wy1 = -1e300;
    for (int i = 0; i < 8; ++i) {
        ZVCoord c((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        doc.ActiveToDisplay(c);
        if (!view->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, c)) return out;
        wx0 = std::min(wx0, c.x()), wy0 = std::min(wy0, c.y());
        wx1 = std::max(wx1, c.x()), wy1 = std::max(wy1, c.y());
    }

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::optional<ZVGRendition> rendition = db.NetRendition(core->GetSceneKey());
    if (!rendition || !rendition->camera) return out;
    ZVGPickQuery query;
    query.kind = ZVGPickQuery::Kind::Window;
    query.camera = *rendition->camera;
    query.width = core->PixelWidth();
    query.height = core->PixelHeight();
    query.region = {{wx0, wy0}, {wx1, wy1}};
    std::vector<ZVGPickHit> hits;
    {
        ZVOpenSegment open(core->GetViewKey());
        if (open.Key() == kZVGFailed) return out;
        SetPickSelectability(0, doc.InLayoutMode());
        hits = db.Pick(core->GetViewKey(), query);
        RestorePickSelectability(0);
    }

    ZVDrawInst* active = ActivePickDrawInst(doc, 0);
    for (const ZVGPickHit& hit : hits) {
        zv_ptr<ZVEntity> found;
        ZVDrawInst* inst = nullptr;
        if (ZVEntity::ConvertHoopsSelection(hit, found, inst, true, &doc) != 0) continue;
        if (!ResolvePickedEntity(found, inst, ZVSel::kHighlight, doc.InLayoutMode(), active, nullptr, nullptr,
                                 view, nullptr, nullptr))
            continue;
        if (found == current) continue;
        const bool seen =
            std::any_of(out.begin(), out.end(), [&](const Candidate& c) { return c.entity == found; });
        if (!seen) out.push_back({found, inst});
    }
    return out;
}

void SayNotClosed() {
    (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kNotClosed), ZVMB::OK);
}

}  // namespace

Events ZVEntInput::HatchSelection(ZVPartDoc& doc, zv_ptr_set<ZVEntity>& border) {
    const std::string prompt = ZVWinApp::LoadString(kHatchPrompt);
    // Only curves may bound a hatch: lines, arcs, polylines, conics, splines and NURBS curves.
    ZVSystemMask curves;
    (void)curves.SetEntities(
        {ZVMask_Line, ZVMask_Arc, ZVMask_Polyline, ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS});
    ZVMatrix plane;
    if (doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();

    for (;;) {
        border.clear();
        zv_ptr<ZVEntity> first;
        ZVDrawInst* firstInst = nullptr;
        int s = 1;
        double p = 0.0;
        ZVPartView* view = nullptr;
        const Events picked = GetOneEntity(doc, prompt.c_str(), first, firstInst, ZVSel::kHighlight, &s, &p,
                                           &view, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        if (picked != EvNone) return picked;
        border.insert(first);
        first->Unhighlight(false);
        if (!view) view = doc.GetPartView(-1);

        // The walk goes against the first curve's direction when the pick lay nearer its start.
        double endT = 0.0;
        bool atStart = p < 0.5;
        ZVMathEntity::NearestEndPoint(first.get(), firstInst, s, p, endT, atStart);

        // Every curve the walk has reached: coming to one of them again, other than the first,
        // means the walk runs round a loop that never closes the border.
        zv_ptr_set<ZVEntity> visited;
        visited.insert(first);
        zv_ptr<ZVEntity> current = first;
        bool closed = false;
        for (;;) {
            const std::vector<Candidate> candidates = FindCandidates(doc, view, current, firstInst);
            std::vector<Touch> touches;
            for (const Candidate& c : candidates) {
                Touch t{c.entity, c.inst};
                ZVCoord at;
                t.currentParameter = 0.5;
                t.candidateParameter = 0.5;
                const int rc = ZVMathEntity::Intersect(
                    current, firstInst, c.entity, c.inst, at, t.currentSegment, t.currentParameter,
                    t.candidateSegment, t.candidateParameter, false, &plane);
                if (rc == 0 || rc == 76) touches.push_back(t);
            }
            const Touch* chosen = nullptr;
            for (const Touch& t : touches) {
                if (t.currentSegment != s) continue;
                if (atStart) {
                    if (t.candidateParameter > p &&
                        (!chosen || t.candidateParameter < chosen->candidateParameter))
                        chosen = &t;
                } else {
                    if (t.candidateParameter < p &&
                        (!chosen || t.candidateParameter > chosen->candidateParameter))
                        chosen = &t;
                }
            }
            if (!chosen) break;
            if (chosen->candidate == first) {
                closed = true;
                break;
            }
            if (!visited.insert(chosen->candidate).second) break;
            border.insert(chosen->candidate);
            current = chosen->candidate;
        }
        if (closed) return EvNone;
        SayNotClosed();
    }
}
