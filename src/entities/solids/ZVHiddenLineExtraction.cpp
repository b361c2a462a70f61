// ZVHiddenLineExtraction: one hidden-line job over the selected solids, its lines made into curves by
// group.
#include "entities/solids/ZVHiddenLineExtraction.h"

#include "entities/object/ZVEntity.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSolidHiddenLines.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/display/ZVHiddenLines.h"
#include "platform/objstore/ZVStore.h"

#include <atomic>

namespace {

using Group = ZVHiddenLineExtraction::Group;

// The group of a kind of line; kGroupCount for a kind the options leave out.
int GroupOf(ZVHiddenLineKind kind, const ZVHiddenLineExtraction::Options& options) {
    switch (kind) {
        case ZVHiddenLineKind::kVisible:
            return Group::kVisible;
        case ZVHiddenLineKind::kExterior:
            return Group::kExterior;
        case ZVHiddenLineKind::kVisibleTangent:
            return options.tangent ? Group::kVisibleTangent : Group::kGroupCount;
        case ZVHiddenLineKind::kHidden:
            return options.hidden ? Group::kHidden : Group::kGroupCount;
        case ZVHiddenLineKind::kHiddenTangent:
            return options.hidden && options.tangent ? Group::kHiddenTangent : Group::kGroupCount;
    }
    return Group::kGroupCount;
}

// The lines of the solids together. `keepGoing` and `progress` hear each step of the run (one per body
// as its lines are read); a false answer stops it with kInterrupted.
ZVModellerResult<std::vector<ZVHiddenLineEdge>> Run(const std::vector<const ZVEntity*>& solids,
                                                   const ZVMatrix& toPlane,
                                                   const ZVHiddenLineExtraction::Options& options,
                                                   const std::function<bool()>& keepGoing,
                                                   const std::function<void(int)>& progress) {
    ZVHiddenLineOptions job;
    job.exact = options.precise;
    job.hiddenLines = options.hidden;
    // Smooth edges always come as tangent lines, so that with the tangent groups off they are not made
    // at all rather than made as ordinary lines.
    job.tangentLines = true;
    job.curveResolution = options.curveResolution;
    ZVHiddenLineJob hlr(toPlane, job);
    ZVSolidHiddenLines::CollectBodiesAndEdges(solids, nullptr, hlr, false);
    if (hlr.BodyCount() == 0) return std::vector<ZVHiddenLineEdge>{};
    std::atomic<bool> stop{false};
    ZVModellerResult<std::vector<ZVHiddenLineEdge>> lines = hlr.RunEdges(&stop, [&](int percent) {
        if (progress) progress(percent);
        if (keepGoing && !stop.load() && !keepGoing()) stop = true;
    });
    // Told to stop at the run's last step, it stops all the same.
    if (lines.ok() && stop.load())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kInterrupted, ZVModellerOperation::kHiddenLine,
                                         "the user stopped the operation");
    return lines;
}

bool Stopped(const ZVModellerOutcome& outcome) {
    return outcome.ErrorNumber() == ZVModellerOutcome::kInterrupted;
}

}  // namespace

ZVHiddenLineExtraction::Outcome ZVHiddenLineExtraction::Extract(ZVStore& store,
                                                                const std::vector<const ZVEntity*>& selection,
                                                                const ZVMatrix& plane, const Options& options,
                                                                const std::array<Target, kGroupCount>& targets,
                                                                const std::function<bool()>& keepGoing,
                                                                const std::function<void(int)>& progress) {
    Outcome outcome;
    std::vector<const ZVEntity*> solids;
    for (const ZVEntity* e : selection)
        if (e != nullptr && ZVSolid::downcast(e) != nullptr) solids.push_back(e);
    if (solids.empty()) return outcome;
    ZVMatrix toPlane = plane;
    toPlane.Invert();

    const auto stopped = [] {
        Outcome none;
        none.stopped = true;
        return none;
    };
    ZVModellerResult<std::vector<ZVHiddenLineEdge>> lines = Run(solids, toPlane, options, keepGoing, progress);
    if (!lines.ok() && Stopped(lines.outcome())) return stopped();
    if (!lines.ok()) {
        // Find the solids the modeller fails on, each alone, and extract the rest together.
        std::vector<const ZVEntity*> sound;
        for (const ZVEntity* solid : solids) {
            if (keepGoing && !keepGoing()) return stopped();
            ZVModellerResult<std::vector<ZVHiddenLineEdge>> alone = Run({solid}, toPlane, options, keepGoing, {});
            if (!alone.ok() && Stopped(alone.outcome())) return stopped();
            if (alone.ok()) {
                sound.push_back(solid);
            } else {
                outcome.failed.push_back(solid);
                outcome.failures.push_back(alone.outcome());
            }
        }
        lines = Run(sound, toPlane, options, keepGoing, {});
        if (!lines.ok() && Stopped(lines.outcome())) return stopped();
        if (!lines.ok()) {  // together they still fail: every one of them is left out
            for (const ZVEntity* solid : sound) {
                outcome.failed.push_back(solid);
                outcome.failures.push_back(lines.outcome());
            }
            return outcome;
        }
    }
    if (keepGoing && !keepGoing()) return stopped();

    std::array<std::vector<const ZVHiddenLineEdge*>, kGroupCount> groups;
    for (const ZVHiddenLineEdge& line : lines.value())
        if (const int g = GroupOf(line.kind, options); g < kGroupCount) groups[g].push_back(&line);
    for (int g = 0; g < kGroupCount; ++g) {
        ZVLevel* level = targets[g].level;
        if (groups[g].empty() || level == nullptr) continue;
        const ZVBasicAttrib& over = targets[g].attrib;
        for (const ZVHiddenLineEdge* line : groups[g]) {
            ZVEntityAttrib attrib;
            if (const auto* source = static_cast<const ZVEntity*>(line->source.entity)) source->GetNetAttrib(attrib);
            if (over.colour != ZVBasicAttrib::kUnset) attrib.basic.colour = over.colour;
            if (over.style != ZVBasicAttrib::kUnset) attrib.basic.style = over.style;
            if (over.width != ZVBasicAttrib::kUnset) attrib.basic.width = over.width;
            if (over.pen != ZVBasicAttrib::kUnset) attrib.basic.pen = over.pen;
            ZVEntity* curve = ZVSolidHiddenLines::EdgeToEntity(store, nullptr, attrib, line->edge, options.flatten);
            if (curve == nullptr) continue;
            // Back from the plane's coordinates into the model's.
            if (curve->XForm(plane, ZVS::Rigid, nullptr, nullptr) != 0) {
                g_forget(curve);
                continue;
            }
            level->add_entity(curve);
            outcome.made.push_back(curve);
        }
    }
    return outcome;
}
