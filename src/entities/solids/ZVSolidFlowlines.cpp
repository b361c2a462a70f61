// ZVSolidFace and ZVSolid: the flowlines of the faces.
#include <algorithm>
#include <vector>

#include "entities/object/ZVDocumentContext.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/detail/ZVSolidEdgeMaker.h"
#include "modeller/geometry/ZVModellerFlowlines.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVSolidsSettings.h"

// Brings one set of line entities into step with freshly computed edges, offering existing
// entities for reuse in order; a face without a solid or store is left untouched.
void ZVSolidFace::RebuildLines(ZVAtomSet<ZVEntity>& lines, const std::vector<ZVModellerShape>& edges) {
    ZVSolid* solid = GetSolid();
    ZVStore* store = molecule();
    if (!solid || !store) return;
    std::vector<ZVEntity*> old;
    for (std::size_t i = 0; i < lines.size(); ++i) old.push_back(lines.at(i));
    std::vector<ZVEntity*> next;
    for (const ZVModellerShape& edge : edges) {
        // The index counts lines made so far, not edges, so an edge that yields no entity uses up
        // no old one: with old lines A and B and a first edge that fails, the second edge is still
        // offered A.
        ZVEntity* existing = next.size() < old.size() ? old[next.size()] : nullptr;
        if (ZVEntity* line = MakeSolidEdgeEntity(*store, solid, edge, existing, true)) next.push_back(line);
    }
    // Same entities in the same order means the set itself needs no change.
    if (next == old) return;
    backup();
    while (lines.size() > 0) lines.erase_at(lines.size() - 1);
    ZVDocumentContext* doc = GetDocumentContext();
    for (ZVEntity* line : next) {
        lines.insert(line);
        if (doc && std::find(old.begin(), old.end(), line) == old.end()) doc->AddEntity(line);
    }
    // Leftover lines are dropped only after the set has been refilled without them.
    for (ZVEntity* line : old)
        if (line && std::find(next.begin(), next.end(), line) == next.end()) g_forget(line);
}

int ZVSolidFace::DrawFlowLines() {
    const ZVModellerShape face = GetOwnFace();
    if (!GetSolid() || face.IsNull()) return -1;
    const auto type = static_cast<ZVModellerFlowlines::FaceType>(faceType_);
    // Returning here skips RebuildLines, so lines a spline face already has stay in place.
    if (type == ZVModellerFlowlines::kSpline && ZVSolidsSettings::CfgVars().DrawFlowlines == 0) return 0;
    std::uint8_t u = uCount_, v = vCount_;
    // Only the local v is adjusted; vCount_ keeps the stored count.
    if (type == ZVModellerFlowlines::kConical) v = ZVModellerFlowlines::GetNumberVLinesToDrawOnConicalFace(face, v);
    ZVModellerFlowlines::Lines lines;
    // With both counts zero the lists stay empty, and the calls below then remove every existing
    // line.
    if (u != 0 || v != 0) lines = ZVModellerFlowlines::GetFlowLines(face, type, u, v, splineSpacing_);
    RebuildLines(ulines_, lines.u);
    RebuildLines(vlines_, lines.v);
    return 0;
}

void ZVSolidFace::ChangeFlowlines(const ZVModellerFlowlines::Counts& counts, bool splineSpacing) {
    if (GetFace().IsNull())
        if (ZVSolid* solid = GetSolid()) (void)solid->Restore();
    backup();
    splineSpacing_ = splineSpacing;
    // Has to come before DrawFlowLines, which reads uCount_ and vCount_.
    ZVModellerFlowlines::GetNumberFlowlinesToDraw(GetOwnFace(), static_cast<ZVModellerFlowlines::FaceType>(faceType_),
                                                  counts, uCount_, vCount_);
    (void)DrawFlowLines();
}

void ZVSolid::ChangeFlowlines(const ZVModellerFlowlines::Counts& counts, bool splineSpacing) {
    for (ZVSolidFace* face : GetFaces()) face->ChangeFlowlines(counts, splineSpacing);
    UpdateAll();
}
