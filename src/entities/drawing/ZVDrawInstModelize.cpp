// ZVDrawInst: modelize and burst. What a view shows of the model becomes plain sheet geometry:
// copies of the displayed entities in sheet coordinates, trimmed as the view trims them, in the
// colours, pens, styles and widths the view overrides, cut at the border. A hidden-line view gives
// its seen (and, in rendering 3, hidden) lines instead, as flat curves in its line attributes. Tagged entities become
// plain sheet entities. The model is not touched. Model curves are cut at the border as entities;
// hidden lines, which come as modeller edges, by taking away the half-spaces beyond the border.
#include "entities/drawing/ZVDrawInst.h"

#include "core/ZVMath.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSolidHiddenLines.h"
#include "modeller/geometry/ZVModellerFlatten.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned kBurstWarning = 15041;  // dimensions lose their tie to the model
constexpr int kAbandoned = 15;

struct Cut {
    int segment;
    double t;
};

bool Before(const Cut& a, const Cut& b) {
    return a.segment < b.segment || (a.segment == b.segment && a.t < b.t);
}
bool Same(const Cut& a, const Cut& b) {
    return a.segment == b.segment && std::fabs(a.t - b.t) <= 1e-12;
}

// A point strictly inside the span between two positions of `e` (within one segment, or just
// after the start when the span runs over segments).
ZVCoord Inside(const ZVEntity& e, const Cut& from, const Cut& to) {
    int segment = from.segment;
    double t = 0.0;
    if (from.segment == to.segment) {
        t = (from.t + to.t) / 2;
    } else if (from.t < 1.0) {
        t = (from.t + 1.0) / 2;
    } else {
        segment = from.segment + 1;
        t = segment == to.segment ? to.t / 2 : 0.5;
    }
    ZVCoord p;
    (void)e.Evaluate(false, false, segment, t, nullptr, &p);
    return p;
}

// A piece of `e` from one position to another (through the seam when `from` lies after `to`).
ZVEntity* Piece(ZVEntity& e, const Cut& from, const Cut& to, bool whole) {
    ZVEntity* piece = nullptr;
    const ZVMatrix identity;
    if (whole)
        (void)e.ModelizeCopy(identity, ZVS::Rigid, piece);
    else
        (void)e.ModelizeCopy(identity, ZVS::Rigid, piece, true, from.segment, from.t, true, to.segment, to.t);
    return piece;
}

// The parts of `e` (in instance coordinates, no parent) that lie inside the border.
void ClipToBorder(ZVEntity& e, double hw, double hh, std::vector<ZVEntity*>& pieces) {
    const auto inside = [&](const ZVCoord& p) {
        const double tol = 1e-9 * std::max({1.0, hw, hh});
        return std::fabs(p.x()) <= hw + tol && std::fabs(p.y()) <= hh + tol;
    };
    std::vector<Cut> cuts;
    const struct {
        ZVCoord normal, origin;
    } sides[] = {
        {{1, 0, 0}, {hw, 0, 0}}, {{0, 1, 0}, {0, hh, 0}}, {{1, 0, 0}, {-hw, 0, 0}}, {{0, 1, 0}, {0, -hh, 0}}};
    for (const auto& side : sides) {
        ZVMatrix plane;
        if (plane.PlaneMatrix(side.normal, side.origin) != 0) continue;
        std::vector<ZVCoord> points;
        std::vector<int> segments;
        std::vector<double> params;
        if (e.IntersectPlane(plane, true, points, segments, params, nullptr) != 0) continue;
        for (std::size_t i = 0; i < segments.size() && i < params.size(); ++i)
            cuts.push_back({segments[i], std::clamp(params[i], 0.0, 1.0)});
    }
    const int count = std::max(1, e.SegmentCount());
    const Cut first{1, 0.0}, last{count, 1.0};
    std::sort(cuts.begin(), cuts.end(), Before);
    cuts.erase(std::unique(cuts.begin(), cuts.end(), Same), cuts.end());
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(),
                              [&](const Cut& c) { return Same(c, first) || Same(c, last); }),
               cuts.end());
    if (cuts.empty()) {
        ZVCoord p;
        if (e.Evaluate(false, false, first.segment, 0.5, nullptr, &p) == 0 && inside(p))
            if (ZVEntity* whole = Piece(e, first, last, true)) pieces.push_back(whole);
        return;
    }
    std::vector<std::pair<Cut, Cut>> spans;
    if (e.Closed()) {
        // The span through the seam runs from the last cut round to the first.
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) spans.push_back({cuts[i], cuts[i + 1]});
        spans.push_back({cuts.back(), cuts.front()});
    } else {
        Cut from = first;
        for (const Cut& c : cuts) {
            spans.push_back({from, c});
            from = c;
        }
        spans.push_back({from, last});
    }
    for (const auto& [from, to] : spans) {
        const bool throughSeam = Before(to, from);
        const ZVCoord probe = throughSeam ? Inside(e, from, last) : Inside(e, from, to);
        if (!inside(probe)) continue;
        if (ZVEntity* piece = Piece(e, from, to, false)) pieces.push_back(piece);
    }
}

void ApplyOverride(ZVEntity& e, const ZVAttrib& change) {
    if (change.GetColorFlags() == 2) (void)e.SetColor(change.GetColor());
    if (change.GetPenFlags() == 2) (void)e.SetPen(change.GetPen());
    if (change.GetStyleFlags() == 2) (void)e.SetStyle(change.GetStyle());
    if (change.GetWidthFlags() == 2) (void)e.SetWidth(change.GetWidth());
}

// Whether the lines of a solid, or of one of its edges, are marked to keep their own attributes
// whatever the view's lines say.
bool KeepsOwnAttributes(const ZVEntity& source) {
    using Owner = ZVModellerAttribTable::Owner;
    ZVModellerAttribTable::Place place;
    const ZVSolid* solid = ZVSolid::downcast(&source);
    if (solid == nullptr) {
        solid = ZVSolid::downcast(source.GetParentEntity());
        if (solid == nullptr) return false;
        if (const int key = solid->GetEdgeKey(&source); key > 0) place = {Owner::kEdge, key};
    }
    const ZVModellerAttribTable* table = solid->GetAttributes();
    if (table == nullptr) return false;
    constexpr const char* kKeep = ZVModellerEntityAttribs::kDontOverride;
    return table->FindString(place, kKeep) != nullptr || table->FindString({}, kKeep) != nullptr;
}

}  // namespace

void ZVDrawInst::GetFlattenedEntities(std::vector<ZVEntity*>& out) const {
    // Modes that draw nothing flatten to nothing.
    const int mode = rendering_;
    if (mode == 8 || mode > 9) return;
    std::vector<ZVEntity*> shown;
    GetSpecificGeometry(shown, nullptr);
    const ZVMatrix toInst = ModelToInst();
    const ZVS::XFormType kind = ZVMath::CompareDoubles(scale_, 1.0) != 0 ? ZVS::Scale : ZVS::Rigid;
    ZVMatrix toSheet;
    GetNetMatrix(toSheet);
    // In hidden-line rendering what takes part in hidden-line removal is flattened from its lines.
    const bool hiddenLines = IsHiddenLineRendering();
    for (ZVEntity* e : shown) {
        if (!e || IsBlanked(e) || IsModelEntExcluded(e) || e->SegmentCount() <= 0) continue;
        if (hiddenLines && e->IsHLREnt()) continue;
        ZVDrawInstTrim trim;
        if (const auto t = FindTrim(e)) trim = *t;
        ZVEntity* seen = nullptr;
        if (e->ModelizeCopy(toInst, kind, seen, trim.trimStart, trim.startSegment, trim.startT, trim.trimEnd,
                            trim.endSegment, trim.endT) != 0 ||
            !seen)
            continue;
        (void)seen->Reparent(nullptr);
        std::vector<ZVEntity*> pieces;
        ClipToBorder(*seen, halfWidth_, halfHeight_, pieces);
        g_forget(seen);
        const ZVAttrib* change = FindAttribOverride(e);
        for (ZVEntity* piece : pieces) {
            (void)piece->Reparent(nullptr);
            if (piece->XForm(toSheet, ZVS::Rigid, nullptr, nullptr) != 0) {
                g_forget(piece);
                continue;
            }
            if (change) ApplyOverride(*piece, *change);
            out.push_back(piece);
        }
    }
    if (hiddenLines) GetFlattenedHiddenLines(out);
}

void ZVDrawInst::GetFlattenedHiddenLines(std::vector<ZVEntity*>& out) const {
    ZVStore* store = molecule();
    if (store == nullptr) return;
    const ZVHiddenLineJob job = MakeHiddenLineJob();
    ZVModellerResult<std::vector<ZVHiddenLineEdge>> lines = job.RunEdges();
    if (!lines.ok()) {
        ErrorMessage(lines.outcome(), nullptr, GetDocument());
        return;
    }
    ZVMatrix toSheet;
    GetNetMatrix(toSheet);
    // The view's attribute of each kind of line (by ZVHiddenLineKind), over the entity's own.
    static constexpr LineKind kAttribOf[5] = {Exterior, Visible, Hidden, VisibleTangent, HiddenTangent};
    bool clipFailed = false;
    for (const ZVHiddenLineEdge& line : lines.value()) {
        const auto* source = static_cast<const ZVEntity*>(line.source.entity);
        const ZVAttrib& view = lineAttribs_[kAttribOf[static_cast<int>(line.kind)]];
        // Cut at the border's four sides, each plane's outer half-space taken away, in the view's
        // own axes (a turned view's border turns with it).
        const double hw = halfWidth_, hh = halfHeight_;
        const std::vector<ZVModellerFlatten::Side> sides = {{{hw, 0, 0}, {-1, 0, 0}},
                                                            {{0, hh, 0}, {0, -1, 0}},
                                                            {{-hw, 0, 0}, {1, 0, 0}},
                                                            {{0, -hh, 0}, {0, 1, 0}}};
        ZVModellerResult<std::vector<ZVModellerShape>> inside = ZVModellerFlatten::KeepInside(line.edge, sides);
        if (!inside.ok()) {
            // The line is left out; the rest goes on, and the user hears of it once.
            if (!clipFailed) ErrorMessage(inside.outcome(), nullptr, GetDocument());
            clipFailed = true;
            continue;
        }
        // Each piece carries its entity's attributes and the view's override of them, and the mark of
        // a solid that keeps its own; the one rule of converted edges makes its curve from them.
        const bool keep = source != nullptr && KeepsOwnAttributes(*source);
        for (const ZVModellerShape& edge : inside.value()) {
            if (source != nullptr) ZVModellerEntityAttribs::AttachAttribAndModToENTITY(*source, this, edge);
            if (keep) ZVModellerEntityAttribs::DontOverrideAttr(edge);
            ZVEntity* piece = ZVSolidHiddenLines::MakeEntityFromEdge(*store, nullptr, edge, true, true, &view);
            if (piece == nullptr) continue;
            (void)piece->Reparent(nullptr);
            if (piece->XForm(toSheet, ZVS::Rigid, nullptr, nullptr) != 0) {
                g_forget(piece);
                continue;
            }
            out.push_back(piece);
        }
    }
}

int ZVDrawInst::ModelizeTo(std::vector<ZVEntity*>& out, bool keep) {
    const std::vector<ZVEntity*> members = entities();
    if (!keep && ZVWinApp::DimsMustBeAssociative()) {
        const bool dimensions = std::any_of(members.begin(), members.end(),
                                            [](const ZVEntity* e) { return e->type().is_a("ZVDimension"); });
        if (dimensions && ZVWinApp::MessageBoxFormat(ZVMB::YesNo, kBurstWarning) != ZVID::Yes)
            return kAbandoned;
    }
    Untag(members, true, false);
    out.insert(out.end(), members.begin(), members.end());
    GetFlattenedEntities(out);
    return 0;
}

int ZVDrawInst::Modelize(bool keep) {
    std::vector<ZVEntity*> made;
    const std::size_t members = entity_list_size();
    if (const int rc = ModelizeTo(made, keep); rc != 0) return rc;
    // The tagged entities are on the view's level already; the flattened ones join them there.
    if (ZVLevel* level = GetLevel())
        for (std::size_t i = members; i < made.size(); ++i) level->add_entity(made[i]);
    if (!keep) g_forget(this);
    return 0;
}

int ZVDrawInst::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    std::vector<ZVEntity*> made;
    if (const int rc = ModelizeTo(made, false); rc != 0) return rc;
    for (ZVEntity* e : made) pieces.insert(e);
    return 0;
}

int ZVDrawInst::ModelizeEnts(const std::vector<ZVEntity*>& list) {
    const ZVMatrix toInst = ModelToInst();
    const ZVS::XFormType kind = ZVMath::CompareDoubles(scale_, 1.0) != 0 ? ZVS::Scale : ZVS::Rigid;
    int made = 0;
    for (ZVEntity* e : list) {
        if (!e || IsModelEntExcluded(e) || IsBlanked(e) || !IsDepiction(e)) continue;
        ZVDrawInstTrim trim;
        if (const auto t = FindTrim(e)) trim = *t;
        ZVEntity* copy = nullptr;
        if (e->ModelizeCopy(toInst, kind, copy, trim.trimStart, trim.startSegment, trim.startT, trim.trimEnd,
                            trim.endSegment, trim.endT) != 0 ||
            !copy)
            continue;
        (void)add_blanked(e);
        if (const ZVAttrib* change = FindAttribOverride(e)) ApplyOverride(*copy, *change);
        add_entity(copy);
        ++made;
    }
    return made;
}
