/*
 * Builds meshes from picked curves: a generator swept along a path, a patch bounded by three or
 * four curves, and a mesh between two curves. Each handler walks a ZVCommandChain through numbered
 * prompts, and the step after the last prompt has ZVMesh::TwoCurve or ZVMesh::FourCurve compute a
 * grid of points. The grid goes to PreviewAndCreateMesh, which shows it, asks for consent, creates
 * the entities, records them and notes the undo state. Counts pass GridFits before a grid is
 * computed, and code 29 stands for a missing level or exhausted memory.
 */
#include "create/geometry/ZVMeshCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVMesh.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

using zv_create::Command;
using M = ZVMeshCommands;

constexpr unsigned long kValueMask = 0x1FFF;

// These three adapters drop the handlers' bool, since the callback given to Provide returns
// nothing. The id is passed on because PatchDispatch serves both the three-curve and the
// four-curve command.
void SweepDispatch(ZVDBController& controller, unsigned id) {
    (void)M::OnMeshSweep(controller, id);
}
void PatchDispatch(ZVDBController& controller, unsigned id) {
    (void)M::OnMeshPatch(controller, id);
}
void BetweenDispatch(ZVDBController& controller, unsigned id) {
    (void)M::OnMeshBetween(controller, id);
}

// Counted in 64 bits: a grid the counts make too large is refused before anything is allocated.
bool GridFits(long long g, long long d) {
    // g by d divisions need (g + 1) * (d + 1) points: 2 by 3 gives 3 * 4 = 12. The tests against 1
    // come first, so the casts to unsigned never see a negative count.
    return g >= 1 && d >= 1 &&
           static_cast<unsigned long long>(g + 1) * static_cast<unsigned long long>(d + 1) <=
               M::kMaxGridPoints;
}

// The curves every mesh pick takes, kept for the whole command.
struct CurveMask {
    ZVSystemMask mask;
    CurveMask() {
        for (const ZVMaskTypes type : {ZVMask_Line, ZVMask_Arc, ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS})
            (void)mask.AddEntity(type);
    }
};

// The entity-kind menu: 0 with a kind 1-7 taken, else the ending event or back-up.
Events AskKind(int& kind) {
    for (;;) {
        // The menu works on a copy, so kind keeps its last valid value after a back-up or an
        // ending event. The choice arrives as the returned event, 1 to 7, and is replaced by
        // EvNone so that the chain sees a plain acceptance. Other results bring the menu up again.
        int choice = kind;
        const Events r =
            ZVPrompts::GetInput(Command::Text(M::kKindPrompt).c_str(), Command::Text(M::kKindMenu).c_str(),
                                choice, nullptr, kValueMask);
        if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
        if (r >= 1 && r <= 7) {
            kind = r;
            return EvNone;
        }
    }
}

// Works like AskKind for a menu of the given size: with most = 2, an answer of 2 is stored in
// value and 3 asks again.
Events AskMenu(unsigned prompt, unsigned menu, int& value, int most) {
    for (;;) {
        int choice = value;
        const Events r = ZVPrompts::GetInput(Command::Text(prompt).c_str(), Command::Text(menu).c_str(),
                                             choice, nullptr, kValueMask);
        if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
        if (r >= 1 && r <= most) {
            value = r;
            return EvNone;
        }
    }
}

// A count of divisions: one below 1 gives no mesh and is asked again.
Events AskCount(unsigned prompt, int& count) {
    for (;;) {
        // The prompt edits a copy: after a refused 0 or a back-up, count still holds the last good
        // number.
        int typed = count;
        const Events r =
            ZVPrompts::GetInput(Command::Text(prompt).c_str(), typed, nullptr, kValueMask, nullptr, 1);
        if (r == EvNone && typed < 1) {
            Command::Message(M::kNoSize, ZVMB::IconError);
            continue;
        }
        if (r == EvNone) count = typed;
        return r;
    }
}

Events AskArc(double& arc) {
    for (;;) {
        double typed = arc;
        const Events r =
            ZVPrompts::GetInput(Command::Text(M::kArcPrompt).c_str(), typed, nullptr, kValueMask, nullptr, 1);
        // Written as a negated comparison, so that a NaN is refused as well. The lower limit also
        // keeps BuildMeshBetweenCurves from dividing by an arc length near zero.
        if (r == EvNone && !(typed >= zv_create::kMinLength)) {
            Command::Message(M::kNoSize, ZVMB::IconError);
            continue;
        }
        if (r == EvNone) arc = typed;
        return r;
    }
}

// One picked curve with the instance and the place on it where the pick fell. A default Pick has
// no entity, which is how the handlers recognise a curve that was not given.
struct Pick {
    zv_ptr<ZVEntity> entity;
    ZVDrawInst* inst = nullptr;
    int segment = 1;
    double parameter = 0.0;
};

Events AskCurve(ZVPartDoc& doc, unsigned prompt, const char* name, Pick& pick, unsigned long flags = 2) {
    // Cleared before the prompt, so a back-up or a declined optional curve leaves nothing from an
    // earlier pass.
    pick = Pick();
    return doc.GetOneEntity(Command::Text(prompt).c_str(), pick.entity, pick.inst, flags, &pick.segment,
                            &pick.parameter, nullptr, nullptr, name);
}

}  // namespace

// Builds the mesh only after a yes to the preview. The grid has to hold (g + 1) * (d + 1) points.
// Failures are reported here and nothing is returned, so a caller can't tell a declined mesh from
// a built one.
void PreviewAndCreateMesh(ZVPartDoc& doc, int kind, int g, int d, const g_array<ZVCoord>& grid,
                          bool withTangents, const g_array<ZVCoord>& rowStart, const g_array<ZVCoord>& rowEnd,
                          const g_array<ZVCoord>& colStart, const g_array<ZVCoord>& colEnd, bool recording) {
    int answer = ZVID::No;
    {
        // The block ends the preview's life before anything is built. The counts go in as points,
        // one more than the divisions: g = 2 and d = 3 are passed as 4 and 3.
        const ZVTempMesh shown(&doc, std::vector<ZVCoord>(grid.begin(), grid.end()), d + 1, g + 1, true,
                               false);
        answer = ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, M::kCreateQuestion);
    }
    if (answer != ZVID::Yes) return;
    ZVLevel* level = doc.GetActiveLevel(true, true);
    ZVEntityAttrib attrib;
    doc.HandleAttrib(attrib, nullptr, true);
    // Marks where the new entities start. With 10 on the level and 3 created, the export loop
    // writes indexes 10 to 12; this relies on the level adding new ones at the end.
    const std::size_t had = level ? level->entities().size() : 0;
    int rc = 0;
    try {
        // A missing level takes the same way as a failed creation: a nonzero code, one message, no
        // record and no undo step.
        rc = level ? ZVMesh::Create(grid, withTangents, rowStart, rowEnd, colStart, colEnd, kind, g, d,
                                    attrib, level)
                   : 29;
    } catch (const std::bad_alloc&) {
        rc = 29;
    }
    if (rc != 0) {
        Command::Message(M::kCannotMake, ZVMB::IconError);
        return;
    }
    if (recording) {
        const std::vector<ZVEntity*> all = level->entities();
        for (std::size_t k = had; k < all.size(); ++k)
            (void)ZVWinApp::MacroWrite(zv_create::ExportStatement(*all[k]));
    }
    // The undo step of the running command, as its controller notes it.
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get())
        frame->NoteCommandState(doc);
    else
        doc.NoteState(true);
}

void PreviewAndCreateMesh(ZVPartDoc& doc, int kind, int g, int d, const g_array<ZVCoord>& grid,
                          bool recording) {
    // One empty array serves as all four tangent sets, which goes with withTangents being false.
    const g_array<ZVCoord> none;
    PreviewAndCreateMesh(doc, kind, g, d, grid, false, none, none, none, none, recording);
}

// Joins the ends of the two curves with two straight lines and has FourCurve fill the patch
// between the four. along counts the divisions on the curves, acrossN those on the joining lines.
// For either count, method 2 derives it from an arc length.
void BuildMeshBetweenCurves(ZVPartDoc& doc, int kind, int alongMethod, int alongCount, double alongArc,
                            const zv_ptr<ZVEntity>& first, const ZVDrawInst* firstInst, double firstParam,
                            const zv_ptr<ZVEntity>& second, const ZVDrawInst* secondInst, double secondParam,
                            bool across, int acrossMethod, int acrossCount, double acrossArc,
                            bool recording) {
    if (!first.get() || !second.get()) {
        Command::Message(M::kNotEntity, ZVMB::OK);
        return;
    }
    ZVMatrix w1, w2;
    (void)ZVMathEntity::BuildWorldMatrix(first, firstInst, w1);
    (void)ZVMathEntity::BuildWorldMatrix(second, secondInst, w2);
    ZVCoord s1, e1, s2, e2;
    (void)first->EndPts(s1, e1, &w1);
    (void)second->EndPts(s2, e2, &w2);
    const ZVCoord near1 = firstParam > 0.5 ? e1 : s1, far1 = firstParam > 0.5 ? s1 : e1;
    const ZVCoord near2 = secondParam >= 0.5 ? e2 : s2, far2 = secondParam >= 0.5 ? s2 : e2;
    long long along = alongCount;
    // Counts the whole arc lengths that fit the first curve: length 10 and arc 3 give 3 divisions.
    // An arc longer than the curve gives 0, which GridFits refuses below.
    if (alongMethod == 2) {
        double length = 0.0;
        (void)first->Length(length, &w1);
        along = alongArc > 0 ? static_cast<long long>(std::trunc(length / alongArc)) : 0;
    }
    // Without across there is a single strip from curve to curve. With it, method 2 measures
    // between the two points that g1 joins below: a distance of 5 and an arc of 2 give 2
    // divisions.
    long long acrossN = 1;
    if (across)
        acrossN = acrossMethod == 2 && acrossArc > 0
                      ? static_cast<long long>(std::trunc(ZVMath::Distance(near1, far2, nullptr) / acrossArc))
                      : acrossCount;
    // Must stay ahead of the casts to int further down, while the counts still have their full
    // width.
    if (!GridFits(acrossN, along)) {
        Command::Message(M::kCannotMake, ZVMB::IconError);
        return;
    }
    // The generators: lines made for the grid only, never added to the part.
    ZVStore& store = doc.GetGDoc();
    ZVLine* g1 = store.create<ZVLine>(nullptr, ZVEntityAttrib(), near1, far2);
    ZVLine* g2 = store.create<ZVLine>(nullptr, ZVEntityAttrib(), near2, far1);
    g_array<ZVCoord> grid;
    int rc = 0;
    try {
        // The lines take the generator places and the picked curves the path places, so acrossN
        // comes before along. The lines are given no instance, because their ends were already
        // taken through w1 and w2.
        rc = ZVMesh::FourCurve(false, zv_ptr<ZVEntity>(zv_ptr_base(g1, 6)), nullptr,
                               zv_ptr<ZVEntity>(zv_ptr_base(g2, 6)), nullptr, first, firstInst, second,
                               secondInst, static_cast<int>(acrossN), static_cast<int>(along), grid);
    } catch (const std::bad_alloc&) {
        rc = 29;
    }
    // Reached after an allocation failure in FourCurve too, since the catch turns it into a code.
    // Both lines are given up before the result is looked at.
    g_forget(g1);
    g_forget(g2);
    if (rc != 0) {
        Command::Message(M::kCannotMake, ZVMB::IconError);
        return;
    }
    PreviewAndCreateMesh(doc, kind, static_cast<int>(acrossN), static_cast<int>(along), grid, recording);
}

void ZVMeshCommands::Install() {
    zv_create::Provide({kSweep}, &SweepDispatch);
    zv_create::Provide({kThreeCurves, kFourCurves}, &PatchDispatch);
    zv_create::Provide({kBetween}, &BetweenDispatch);
}

// Has to name each id registered in Install; one added there must be added here too.
void ZVMeshCommands::Uninstall() {
    zv_create::Withdraw({kSweep, kThreeCurves, kFourCurves, kBetween});
}

// Steps 1 to 6 collect the kind, the motion, the generator, its divisions, the path and its
// divisions; step 7 falls into default and builds. The case numbers are the chain's steps, so
// inserting a prompt means adjusting the GoTo targets as well.
bool ZVMeshCommands::OnMeshSweep(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        // Nothing reads this by name; its lifetime is what counts, so it has to outlive the loop
        // with its picks.
        const CurveMask curves;
        int kind = 1, motion = 1, genSegs = 2, pathSegs = 2;
        const ZVDefaultInt kindDefault("MeshEntType", kind), motionDefault("MeshMotion", motion),
            genDefault("MeshGenSeg", genSegs), pathDefault("MeshDirSeg", pathSegs);
        // The default objects take the variables by name and may change them, so a value outside
        // its menu or a count below 1 is put right before the first prompt.
        if (kind < 1 || kind > 7) kind = 1;
        if (motion < 1 || motion > 2) motion = 1;
        if (genSegs < 1) genSegs = 2;
        if (pathSegs < 1) pathSegs = 2;
        Pick gen, path;
        ZVCommandChain chain;
        while (chain.Running()) {
            switch (chain.Step()) {
                case 1:
                    chain.Take(AskKind(kind));
                    break;
                case 2:
                    chain.Take(AskMenu(kMotionPrompt, kMotionMenu, motion, 2));
                    break;
                case 3:
                    chain.Take(AskCurve(cmd.doc, kGenerator, "gen", gen));
                    break;
                case 4:
                    chain.Take(AskCount(kGenDivisions, genSegs));
                    break;
                case 5:
                    chain.Take(AskCurve(cmd.doc, kPath, "dir", path));
                    break;
                case 6:
                    chain.Take(AskCount(kPathDivisions, pathSegs));
                    break;
                default: {
                    // Chosen before the checks, so a failure returns to the curve picks with kind
                    // and motion kept.
                    chain.GoTo(3);
                    if (!gen.entity.get() || !path.entity.get()) {
                        Command::Message(kNotEntity, ZVMB::OK);
                        break;
                    }
                    if (!GridFits(genSegs, pathSegs)) {
                        Command::Message(kCannotMake, ZVMB::IconError);
                        break;
                    }
                    g_array<ZVCoord> grid, rowStart, rowEnd, colStart, colEnd;
                    // Kinds 6 and 7 ask TwoCurve for tangents at the row and column ends as well.
                    const bool tangents = kind > 5;
                    int rc = 0;
                    try {
                        // The second argument tells in which half of the path the pick fell:
                        // parameter 0.2 gives true, 0.5 gives false.
                        rc = ZVMesh::TwoCurve(motion == 2, path.parameter < 0.5, gen.entity, genSegs,
                                              gen.inst, path.entity, pathSegs, path.inst, grid, tangents,
                                              rowStart, rowEnd, colStart, colEnd);
                    } catch (const std::bad_alloc&) {
                        rc = 29;
                    }
                    if (rc != 0) {
                        Command::Message(kCannotMake, ZVMB::IconError);
                        break;
                    }
                    PreviewAndCreateMesh(cmd.doc, kind, genSegs, pathSegs, grid, tangents, rowStart, rowEnd,
                                         colStart, colEnd, cmd.Recording());
                    // After the preview the next mesh starts at the motion menu, whether the
                    // question was answered with yes or no.
                    chain.GoTo(2);
                }
            }
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Serves two ids. With four curves both second picks are required. With three, the second
// generator may be left out: if it is given, one path completes the patch and step 7 is passed
// over; if not, step 7 asks for a second path. The curve that was not given reaches FourCurve as
// an empty pointer.
bool ZVMeshCommands::OnMeshPatch(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        const CurveMask curves;
        const bool four = cmd.id == kFourCurves;
        int kind = 1, motion = 1, genSegs = 2, pathSegs = 2;
        // These are the same four names as in OnMeshSweep, so renaming one here would separate the
        // defaults of the two commands.
        const ZVDefaultInt kindDefault("MeshEntType", kind), motionDefault("MeshMotion", motion),
            genDefault("MeshGenSeg", genSegs), pathDefault("MeshDirSeg", pathSegs);
        if (kind < 1 || kind > 7) kind = 1;
        if (motion < 1 || motion > 2) motion = 1;
        if (genSegs < 1) genSegs = 2;
        if (pathSegs < 1) pathSegs = 2;
        Pick gen1, gen2, path1, path2;
        ZVCommandChain chain;
        while (chain.Running()) {
            switch (chain.Step()) {
                case 1:
                    chain.Take(AskKind(kind));
                    break;
                case 2:
                    chain.Take(AskMenu(kMotionPrompt, kMotionMenu, motion, 2));
                    break;
                case 3:
                    chain.Take(AskCurve(cmd.doc, kGen1, "gen1", gen1));
                    break;
                case 4: {
                    // A second path from an earlier pass must go, because step 7 may be skipped
                    // and would not clear it; FourCurve would then receive four curves in the
                    // three-curve command.
                    path2 = Pick();
                    if (four) {
                        chain.Take(AskCurve(cmd.doc, kGen2, "gen2", gen2));
                        break;
                    }
                    const Events r = AskCurve(cmd.doc, kGen2Optional, "gen2", gen2, 0x102);
                    // Only a back-up or an ending event is passed on as it is. Other answers count
                    // as accepted, so declining the curve leads on to step 5 with gen2 empty.
                    chain.Take(r == EvBackup || ZVCommandChain::Ends(r) ? r : EvNone);
                    break;
                }
                case 5:
                    chain.Take(AskCount(kGenDivisions2, genSegs));
                    break;
                case 6: {
                    // With a second generator a single path follows, so the prompt is not the one
                    // for the first of two.
                    const unsigned prompt = !four && gen2.entity.get() ? kPath : kPath1;
                    chain.Take(AskCurve(cmd.doc, prompt, "dir1", path1));
                    break;
                }
                case 7:
                    if (!four && gen2.entity.get()) {
                        // A skipped step must keep the direction of travel. Coming back from step
                        // 8 it goes on to 6; a fixed jump to 8 would make it impossible to back up
                        // past this point.
                        chain.GoTo(chain.Last() == EvBackup ? 6 : 8);
                        break;
                    }
                    chain.Take(AskCurve(cmd.doc, kPath2, "dir2", path2));
                    break;
                case 8:
                    chain.Take(AskCount(kPathDivisions2, pathSegs));
                    break;
                default: {
                    chain.GoTo(3);
                    // Four curves need both second picks. Three need one of them, and steps 4 and
                    // 7 settle which.
                    const bool complete = four ? gen2.entity.get() && path2.entity.get()
                                               : gen2.entity.get() || path2.entity.get();
                    if (!gen1.entity.get() || !path1.entity.get() || !complete) {
                        Command::Message(kNotEntity, ZVMB::OK);
                        break;
                    }
                    if (!GridFits(genSegs, pathSegs)) {
                        Command::Message(kCannotMake, ZVMB::IconError);
                        break;
                    }
                    g_array<ZVCoord> grid;
                    int rc = 0;
                    try {
                        rc = ZVMesh::FourCurve(motion == 2, gen1.entity, gen1.inst, gen2.entity, gen2.inst,
                                               path1.entity, path1.inst, path2.entity, path2.inst, genSegs,
                                               pathSegs, grid);
                    } catch (const std::bad_alloc&) {
                        rc = 29;
                    }
                    if (rc != 0) {
                        if (!four) Command::Message(kCannotMake, ZVMB::IconError);
                        break;
                    }
                    PreviewAndCreateMesh(cmd.doc, kind, genSegs, pathSegs, grid, cmd.Recording());
                    chain.GoTo(2);
                }
            }
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Steps 2 and 3 set the spacing along the curves, 4 and 5 pick them, 6 and 7 set the spacing
// across, and step 8 builds.
bool ZVMeshCommands::OnMeshBetween(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        const CurveMask curves;
        // Function statics keep these choices from one run to the next and across parts, while the
        // arc lengths go through named defaults. The statics need no range check, since the Ask
        // functions store only valid answers.
        static int kind = 1, alongMethod = 1, alongCount = 2, acrossMethod = 1, acrossCount = 1;
        double alongArc = 0.1, acrossArc = 0.1;
        const ZVDefaultDouble alongDefault("MeshArcLength", alongArc),
            acrossDefault("MeshArcLength2", acrossArc);
        if (!(alongArc >= zv_create::kMinLength)) alongArc = 0.1;
        if (!(acrossArc >= zv_create::kMinLength)) acrossArc = 0.1;
        Pick first, second;
        bool across = false;
        ZVCommandChain chain;
        while (chain.Running()) {
            switch (chain.Step()) {
                case 1:
                    chain.Take(AskKind(kind));
                    break;
                case 2:
                    chain.Take(AskMenu(kAlongPrompt, kSpacingMenu, alongMethod, 2));
                    break;
                case 3:
                    chain.Take(alongMethod == 1 ? AskCount(kCountPrompt, alongCount) : AskArc(alongArc));
                    break;
                case 4:
                    chain.Take(AskCurve(cmd.doc, kCurve1, "dir1", first));
                    break;
                case 5: {
                    const Events r = AskCurve(cmd.doc, kCurve2, "dir2", second);
                    // The question is put only for kind 2 and only once the second curve is
                    // picked; a No turns across on. For other kinds across becomes false and steps
                    // 6 and 7 are passed over.
                    if (r == EvNone)
                        across = kind == 2 && ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion,
                                                                         kAcrossQuestion) == ZVID::No;
                    chain.Take(r);
                    break;
                }
                case 6:
                    if (!across) {
                        // Skips in the direction of travel, as step 7 of OnMeshPatch does: to 5
                        // after a back-up, otherwise to the build at 8.
                        chain.GoTo(chain.Last() == EvBackup ? 5 : 8);
                        break;
                    }
                    chain.Take(AskMenu(kAcrossPrompt, kSpacingMenu, acrossMethod, 2));
                    break;
                case 7:
                    chain.Take(acrossMethod == 1 ? AskCount(kCountPrompt, acrossCount) : AskArc(acrossArc));
                    break;
                default:
                    // Shows its own messages and returns nothing, so success and failure alike
                    // lead back to step 2, and the curves are picked anew.
                    BuildMeshBetweenCurves(cmd.doc, kind, alongMethod, alongCount, alongArc, first.entity,
                                           first.inst, first.parameter, second.entity, second.inst,
                                           second.parameter, across, acrossMethod, acrossCount, acrossArc,
                                           cmd.Recording());
                    chain.GoTo(2);
            }
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
