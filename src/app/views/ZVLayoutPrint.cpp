#include "app/views/ZVLayoutPrint.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVSolid.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/ZVGOptions.h"
#include "services/ZVWinApp.h"

#include <algorithm>

namespace {

bool Shaded(int mode) {
    return mode == 4 || mode == 5 || mode == 7;
}

// Every entity of the sheet: those on its levels and their child levels, and the members of its
// drawing views (a cutting-plane line is usually one).
std::vector<ZVEntity*> SheetEntities(const ZVLayout& layout) {
    std::vector<ZVEntity*> out;
    std::vector<ZVLevel*> levels;
    for (ZVLevel* top : layout.GetLevels()) {
        if (!top) continue;
        levels.push_back(top);
        for (ZVLevel* child : top->GetChildLevels()) levels.push_back(child);
    }
    for (ZVLevel* level : levels) {
        if (!level) continue;
        for (ZVEntity* e : level->entities()) {
            if (!e) continue;
            out.push_back(e);
            if (auto* inst = dynamic_cast<ZVDrawInst*>(e))
                for (ZVEntity* member : inst->entities())
                    if (member) out.push_back(member);
        }
    }
    return out;
}

// The segment a print mark goes on: a view's model segment, else the object's own.
long MarkSegment(const ZVEntity* e) {
    if (const auto* inst = dynamic_cast<const ZVDrawInst*>(e)) return inst->GetModelKey();
    return e->GetSegmentKey(false);
}

bool IsSegment(long key) {
    return key != 0 && ZVDisplayDB::Get().KindOf(key) == ZVGKeyKind::Segment;
}

}  // namespace

ZVLayoutPrint::LinesReady::LinesReady(const ZVLayout* layout) {
    if (!layout) return;
    std::vector<ZVDrawInst*> instances;
    layout->GetInstances(instances, true);
    for (ZVDrawInst* inst : instances)
        if (inst && inst->IsHiddenLinePending()) (void)ZVHiddenLineService::Get().WaitWithProgress(*inst);
}

ZVLayoutPrint::ZVLayoutPrint(ZVDocumentContext* doc, ZVLayout* layout, const Steps& steps)
    : ready_(layout), change_(doc), layout_(layout) {
    if (!layout_) return;
    if (steps.extractHiddenLines) ExtractHiddenLines(*layout_);
    borderWasOn_ = layout_->GetBorder();
    if (borderWasOn_) layout_->SetBorder(false);
    active_.inst = layout_->GetActiveInstance();
    if (active_.inst) active_.inst->SetActive(false);
    Mark(steps);
}

ZVLayoutPrint::~ZVLayoutPrint() {
    // Every mark comes off, the segments as they were; the border comes back; then the change scope
    // ends unkept, which rejects whatever the print changed (the views' extracted hidden lines,
    // the links), and the active view shows as active.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Restore(*it);
    if (layout_ && borderWasOn_) layout_->SetBorder(true);
}

ZVLayoutPrint::ActiveAgain::~ActiveAgain() {
    if (inst) inst->SetActive(true);
}

int ZVLayoutPrint::Classify(const ZVEntity* e, int renderMode) {
    if (!e) return 0;
    if (const auto* inst = dynamic_cast<const ZVDrawInst*>(e)) {
        const int r = inst->GetRendering();
        const int mode = r == 0 ? renderMode : r;
        if (r == 0 && !(Shaded(mode) || mode == 6)) return 0;
        return Shaded(mode) ? 1 : mode == 6 ? 2 : 0;
    }
    if (!dynamic_cast<const ZVSolid*>(e) && !dynamic_cast<const ZVPartRef*>(e)) return 0;
    // What a section view made of a solid prints as the view draws it.
    const ZVBase* owner = e->Parent();
    if (dynamic_cast<const ZVSectionView*>(owner) || dynamic_cast<const ZVSectionViewPlane*>(owner)) return 0;
    return Shaded(renderMode) ? 1 : renderMode == 6 ? 2 : 0;
}

void ZVLayoutPrint::ExtractHiddenLines(ZVLayout& layout) {
    // Dimensions follow the views' geometry freely meanwhile, and are not marked as detached.
    struct Associativity {
        int mode = ZVWinApp::s_nDimAssociativity;
        bool colour = ZVWinApp::s_bColorNonAssocDims, underline = ZVWinApp::s_bUnderlineNonAssocDims;
        Associativity() { ZVWinApp::SetDimAssociativity(2, false, false); }
        ~Associativity() { ZVWinApp::SetDimAssociativity(mode, colour, underline); }
    } free;
    // No cutting-plane line tells its section view anything, and no section view is cut again.
    for (ZVEntity* e : SheetEntities(layout))
        if (auto* line = dynamic_cast<ZVCuttingPlaneLine*>(e); line && line->GetSectionView())
            line->SetSectionView(nullptr);
    std::vector<ZVDrawInst*> instances;
    layout.GetInstances(instances, true);
    for (ZVDrawInst* inst : instances) {
        if (!inst) continue;
        if (auto* section = dynamic_cast<ZVSectionView*>(inst)) {
            if (section->GetCuttingPlaneLine()) section->SetCuttingPlaneLine(nullptr);
            continue;
        }
        if (inst->GetPHLV5() || !inst->IsHiddenLineRendering()) continue;
        if (inst->Modelize(true) != 0) continue;
        // The view's own drawing stays out of the print: its lines are on the sheet now.
        const long segment = inst->GetSegmentKey(false);
        if (IsSegment(segment)) {
            saved_.push_back(Save(segment));
            ZVOpenSegment open(segment);
            ZVDisplayDB::Get().SetUserIndex(ZVUserIndex::kOutputKind,
                                            ZVGUserValue::Int(ZVUserIndex::kOutputNoInstanceContent));
        }
        modelized_.push_back(inst);
    }
}

void ZVLayoutPrint::Mark(const Steps& steps) {
    std::vector<ZVEntity*> objects;
    for (ZVLevel* level : layout_->GetLevels())
        if (level)
            for (ZVEntity* e : level->entities())
                if (e) objects.push_back(e);
    for (ZVEntity* e : objects) {
        const int set = Classify(e, steps.renderMode);
        if (set == 1) shaded_.push_back(e);
        if (set == 2) hiddenLine_.push_back(e);
    }
    imagePrint_ = steps.fastPrint && !steps.vectorsOnly;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    auto mark = [&](const ZVEntity* e, bool shaded) {
        const long segment = MarkSegment(e);
        if (!IsSegment(segment)) return;
        saved_.push_back(Save(segment));
        ZVOpenSegment open(segment);
        db.SetHeuristics("hidden surfaces");
        // The faces' picture shows the shaded ones as they are and cuts every line where a face
        // hides it, so they need nothing more. Hidden-line ones keep their faces only to hide
        // lines: drawn in the paper's colour, neither shaded in the picture nor printed as faces.
        if (imagePrint_ && !shaded) db.SetRenderingOptions("hsra = hidden line, hlro = (visibility = off)");
    };
    for (const ZVEntity* e : shaded_) mark(e, true);
    for (const ZVEntity* e : hiddenLine_) mark(e, false);
}

ZVLayoutPrint::Saved ZVLayoutPrint::Save(long segment) {
    Saved s;
    s.segment = segment;
    const ZVGAttributes* a = ZVDisplayDB::Get().Attributes(segment);
    if (!a) return s;
    auto find = [](const ZVGOptionMap& map, const char* name) -> std::optional<std::string> {
        const auto it = map.find(ZVGNormaliseName(name));
        return it == map.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    s.hiddenSurfaces = find(a->heuristics, "hidden surfaces");
    s.hsra = find(a->renderingOptions, "hsra");
    s.hlro = find(a->renderingOptions, "hlro");
    if (a->visibility.mask & zvg::kFaceBit) s.faces = (a->visibility.value & zvg::kFaceBit) != 0;
    if (const auto it = a->userIndices.find(ZVUserIndex::kOutputKind); it != a->userIndices.end())
        s.outputKind = it->second.AsInt();
    return s;
}

void ZVLayoutPrint::Restore(const Saved& s) {
    if (!IsSegment(s.segment)) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment open(s.segment);
    db.UnsetHeuristics("hidden surfaces");
    if (s.hiddenSurfaces) db.SetHeuristics("hidden surfaces = (" + *s.hiddenSurfaces + ")");
    db.UnsetRenderingOptions("hsra");
    if (s.hsra) db.SetRenderingOptions("hsra = (" + *s.hsra + ")");
    db.UnsetRenderingOptions("hlro");
    if (s.hlro) db.SetRenderingOptions("hlro = (" + *s.hlro + ")");
    db.UnsetVisibility("faces");
    if (s.faces) db.SetVisibility(*s.faces ? "faces = on" : "faces = off");
    db.UnsetUserIndex(ZVUserIndex::kOutputKind);
    if (s.outputKind) db.SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(*s.outputKind));
}
