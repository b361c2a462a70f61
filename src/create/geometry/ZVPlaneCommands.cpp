/*
 * Adds planes to a part through two interactive commands, one working from picked entities and one
 * from three positions. The entity command is a numbered step loop: the picks fill a Construction,
 * and Applies and Next read it to decide which prompts come before the build. The positions
 * command walks a fixed chain of three steps and builds after the third. Both try an associative
 * plane first when the id asks for one, then fall back to a plain plane from a generated matrix.
 * Install connects the ids to the handlers, and the position methods live on in static state
 * between runs.
 */
#include "create/geometry/ZVPlaneCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVPoint.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVUnusedLocations.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVPlane2Ent.h"
#include "entities/planes/ZVPlane2LinePt.h"
#include "entities/planes/ZVPlane3P.h"
#include "entities/planes/ZVPlaneEntity.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <string>
#include <vector>

// Each command keeps its own method. It is handed by reference to ResetPositionMethod at the start
// of a run and then to GetPos, so a change made there outlasts the run.
int ZVPlaneCommands::s_entitiesMethod = 0;
int ZVPlaneCommands::s_positionsMethod = 0;

namespace {

using zv_create::Command;
using P = ZVPlaneCommands;

constexpr unsigned long kValueMask = 0x1FFF;

// The registered handler returns nothing, so the handler's bool is dropped here.
void EntitiesDispatch(ZVDBController& controller, unsigned id) {
    (void)P::OnPlaneEntities(controller, id);
}
void PositionsDispatch(ZVDBController& controller, unsigned id) {
    (void)P::OnPlaneThreePositions(controller, id);
}

// The size is set to 1.0 again after a failed read or a non-finite value, because the call takes
// it by reference and may have changed it.
double DisplaySize(const ZVPartDoc& doc) {
    double size = 1.0;
    if (doc.Get(117, size, true) != 0 || !std::isfinite(size)) size = 1.0;
    return size;
}

// Events 1 to 11 mean that a position was given. The callers turn them into EvNone, the answer
// that moves a command forward.
bool IsPosition(Events e) {
    return e >= 1 && e <= 11;
}

}  // namespace

// Steps 1 and 7 apply to every construction, which guarantees that Next finds a stop in both
// directions. With a default Construction just 1, 2 and 7 apply. Numbers outside 1 to 7 never
// apply.
bool ZVPlaneCommands::Applies(int step, const Construction& c) {
    switch (step) {
        case 1:
        case 7:
            return true;
        case 2:
            return !c.firstIsCurvePlane;
        case 3:
            return c.lineMode;
        case 4:
        case 5:
            return c.multipleOffsets;
        case 6:
            return c.threePoints;
        default:
            return false;
    }
}

// Moves at least one step, then on past those that do not apply. After two points, going forward
// from 2 passes 3, 4 and 5 and stops at 6. With offsets from a plane, going back from 5 gives 4,
// then 2, since 3 needs lineMode. Going back from 1 gives 0, which ends the command's loop.
int ZVPlaneCommands::Next(int step, const Construction& c, bool forward) {
    int s = step;
    do {
        s += forward ? 1 : -1;
    } while (s > 0 && s < 7 && !Applies(s, c));
    return s < 0 ? 0 : s;
}

// Both ids of a pair share one handler, which compares cmd.id with the first id to choose between
// associative and plain.
void ZVPlaneCommands::Install() {
    zv_create::Provide({kFromEntities, kFromEntitiesPlain}, &EntitiesDispatch);
    zv_create::Provide({kThreePositions, kThreePositionsPlain}, &PositionsDispatch);
}

// Has to name the same four ids as Install, or a withdrawn command would still be answered.
void ZVPlaneCommands::Uninstall() {
    zv_create::Withdraw({kFromEntities, kFromEntitiesPlain, kThreePositions, kThreePositionsPlain});
}

// Loops over the steps until one returns 0 or an event ends the command. A step either sets r for
// the shared handling at the bottom of the loop, or sets the step itself and continues. After a
// build it starts over at the first pick, so one run can make many planes.
bool ZVPlaneCommands::OnPlaneEntities(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_entitiesMethod;
        zv_create::ResetPositionMethod(method);
        const bool associative = cmd.id == kFromEntities;
        double distance = 1.0;
        int count = 1;
        const ZVDefaultDouble distanceDefault("PlaneOffset", distance);
        const ZVDefaultInt countDefault("PlaneOffsets", count);
        // Checked after the default object has been bound to the variable, since the value may
        // then come from storage and a non-finite distance would spoil every offset.
        if (!std::isfinite(distance)) distance = 1.0;
        ZVUnusedLocations unused;
        zv_ptr<ZVEntity> e1, e2, e3;
        ZVDrawInst *i1 = nullptr, *i2 = nullptr, *i3 = nullptr;
        // Segment and parameter of each pick. NearestEndPoint turns them into start1 and start2,
        // the end of the entity that was nearer the pick.
        int s1 = 1, s2 = 1;
        double t1 = 0, t2 = 0;
        bool start1 = true, start2 = true;
        g_ptr<ZVLocation> position;
        Construction c;
        int step = 1;
        // Direction of the last move. A step that turns out not to apply is passed in this
        // direction, so that backing up does not bounce forward again.
        bool back = false;
        Events last = EvEscape;
        const auto typeOf = [](const zv_ptr<ZVEntity>& e) {
            return e.get() ? e->GetMaskType() : ZVMask_None;
        };
        while (step != 0) {
            Events r = EvNone;
            if (step == 1) {
                ZVSystemMask mask;
                for (const ZVMaskTypes type :
                     {ZVMask_Point, ZVMask_Line, ZVMask_Arc, ZVMask_Conic, ZVMask_Plane, ZVMask_Vector})
                    (void)mask.AddEntity(type);
                r = cmd.doc.GetOneEntity(Command::Text(kFirstPick).c_str(), e1, i1, 2, &s1, &t1);
                if (r == EvNone) {
                    // Only the start flag is kept; the parameter written to end is not used. The
                    // flag goes to the builders that work from an end of the entity.
                    double end = 0;
                    ZVMathEntity::NearestEndPoint(e1.get(), i1, s1, t1, end, start1);
                }
            } else if (step == 2) {
                // Starts from a clean construction each time this step is entered, so flags from
                // an earlier second pick do not survive a backup and a different choice.
                c = Construction();
                const ZVMaskTypes first = typeOf(e1);
                if (first == ZVMask_Arc || first == ZVMask_Conic) {
                    // An arc or conic defines a plane by itself. With this flag steps 2 to 6 are
                    // all passed, so Next goes from 2 straight to the build at 7.
                    c.firstIsCurvePlane = c.entityPlane = true;
                    step = Next(step, c, !back);
                    if (step == 0) last = EvBackup;
                    continue;
                }
                c.planeOrVectorFirst = first == ZVMask_Plane || first == ZVMask_Vector;
                // Provisional: a line or vector came first, but a position is needed only if the
                // second pick is one too. That is settled after the second pick.
                c.lineMode = first == ZVMask_Vector || first == ZVMask_Line;
                ZVSystemMask mask;
                (void)mask.AddEntity(ZVMask_Point);
                (void)mask.AddEntity(ZVMask_Line);
                (void)mask.AddEntity(ZVMask_Vector);
                if (first != ZVMask_Plane) (void)mask.AddEntity(ZVMask_Plane);
                const unsigned prompt = c.planeOrVectorFirst ? kSecondPickAfterPlane : kSecondPick;
                r = cmd.doc.GetOneEntity(Command::Text(prompt).c_str(), e2, i2,
                                         c.planeOrVectorFirst ? 0x102 : 2, &s2, &t2);
                // Accepting without a second pick builds from the first entity alone. A plane then
                // goes on to the distance and count prompts; a vector goes straight to the build
                // with offset 0. Clearing lineMode keeps step 3 out, and r becomes EvNone so that
                // the loop counts this as an answer.
                if (r == EvAccept && c.planeOrVectorFirst) {
                    c.entityPlane = true;
                    c.lineMode = false;
                    c.multipleOffsets = first == ZVMask_Plane;
                    e2 = zv_ptr<ZVEntity>();
                    r = EvNone;
                } else if (r == EvNone) {
                    double end = 0;
                    ZVMathEntity::NearestEndPoint(e2.get(), i2, s2, t2, end, start2);
                    const ZVMaskTypes second = typeOf(e2);
                    // A line followed by a point, for instance, drops lineMode and is built as a
                    // plane from two entities, with no position asked. A line followed by a vector
                    // keeps it and goes to step 3.
                    if (c.lineMode && second != ZVMask_Line && second != ZVMask_Vector) c.lineMode = false;
                    // Just two points lead to a third pick. A point with a line, vector or plane
                    // is already enough for the two-entity build.
                    if (first == ZVMask_Point && second == ZVMask_Point) c.threePoints = true;
                }
            } else if (step == 3) {
                if (!Applies(3, c)) {
                    step = Next(step, c, !back);
                    continue;
                }
                const std::string prompt = Command::Text(kPositionPrompt);
                r = cmd.doc.GetPos(prompt.c_str(), method, position);
                // Every location the prompt hands back is noted. The notes are dropped with Forget
                // only after the build, so this call must come before the event is judged.
                unused.Note(position.get());
                // The shared handling below moves on for EvNone alone, so a position event left as
                // it is would ask the same step again.
                if (IsPosition(r)) r = EvNone;
            } else if (step == 4 || step == 5) {
                if (!Applies(step, c)) {
                    step = Next(step, c, !back);
                    continue;
                }
                r = step == 4 ? ZVPrompts::GetInput(Command::Text(kOffsetPrompt).c_str(), distance, nullptr,
                                                    kValueMask, nullptr, 1)
                              : ZVPrompts::GetInput(Command::Text(kCountPrompt).c_str(), count, nullptr,
                                                    kValueMask, nullptr, 1);
            } else if (step == 6) {
                if (!Applies(6, c)) {
                    step = Next(step, c, !back);
                    continue;
                }
                ZVSystemMask mask;
                (void)mask.AddEntity(ZVMask_Point);
                r = cmd.doc.GetOneEntity(Command::Text(kThirdPick).c_str(), e3, i3, 2);
            } else {
                // Build: one plane per offset; the undo state once, whatever was built.
                const int planes = c.multipleOffsets ? count : 1;
                // Puts the count back to 1 after a build without offsets, so the next offset build
                // in this run does not start from an older count.
                if (!c.multipleOffsets) count = 1;
                const double size = DisplaySize(cmd.doc);
                ZVLevel* level = cmd.Level();
                bool notPoint = false;
                for (int k = 0; level && k < planes; ++k) {
                    // Offsets are multiples of the distance and begin at one distance, not at
                    // zero. A distance of 2.5 and a count of 3 give 2.5, 5 and 7.5.
                    const double offset = c.multipleOffsets ? (k + 1) * distance : 0.0;
                    ZVEntityAttrib attrib;
                    cmd.doc.HandleAttrib(attrib, nullptr, true);
                    ZVStore& store = cmd.doc.GetGDoc();
                    ZVPlane* made = nullptr;
                    ZVMatrix m;
                    int rc = 0;
                    // Every branch follows one pattern: made is set if the associative Create
                    // returns 0, otherwise rc and m carry the plain result. The last branch takes
                    // what the flags leave over, two entities that need neither a position nor a
                    // third point.
                    if (c.lineMode) {
                        ZVPlane2LinePt* a = nullptr;
                        if (associative && ZVPlane2LinePt::Create(store, nullptr, attrib, e1, e2, start1,
                                                                  start2, position.get(), size, a) == 0)
                            made = a;
                        else
                            rc = ZVPlane::GeneratePlane(e1, e2, start1, start2, position.get(), m);
                    } else if (c.entityPlane) {
                        ZVPlaneEntity* a = nullptr;
                        if (associative &&
                            ZVPlaneEntity::Create(store, nullptr, attrib, e1, size, offset, a) == 0)
                            made = a;
                        else
                            rc = ZVPlane::GeneratePlane(e1, offset, m);
                    } else if (c.threePoints) {
                        const auto isPoint = [](const zv_ptr<ZVEntity>& e) {
                            return dynamic_cast<ZVPoint*>(e.get());
                        };
                        // Checked before anything is created. This construction has one pass, so
                        // the break leaves with nothing built, and the message and the skipped
                        // undo state follow after the loop.
                        if (!isPoint(e1) || !isPoint(e2) || !isPoint(e3)) {
                            notPoint = true;
                            break;
                        }
                        ZVPlane3P* a = nullptr;
                        if (associative) {
                            auto* l1 = store.create<ZVEndEntLoc>(e1, true, 1, nullptr, nullptr);
                            auto* l2 = store.create<ZVEndEntLoc>(e2, true, 1, nullptr, nullptr);
                            auto* l3 = store.create<ZVEndEntLoc>(e3, true, 1, nullptr, nullptr);
                            if (ZVPlane3P::Create(store, nullptr, attrib, l1, l2, l3, size, a) == 0) {
                                made = a;
                            } else {
                                // No plane took these three locations, so they are released here
                                // before the plain build.
                                for (ZVLocation* l :
                                     {static_cast<ZVLocation*>(l1), static_cast<ZVLocation*>(l2),
                                      static_cast<ZVLocation*>(l3)})
                                    g_forget(l);
                            }
                        }
                        // Reached for the plain id and after a failed associative build. Each
                        // point is evaluated through its world matrix, so the three coordinates
                        // share one frame.
                        if (!made) {
                            ZVCoord p[3];
                            const zv_ptr<ZVEntity>* es[3] = {&e1, &e2, &e3};
                            for (int j = 0; j < 3; ++j) {
                                ZVMatrix w;
                                (void)ZVMathEntity::BuildWorldMatrix(*es[j], nullptr, w);
                                (void)(*es[j])->Evaluate(false, false, 1, 0.0, &w, &p[j]);
                            }
                            rc = ZVPlane::GeneratePlane(p[0], p[1], p[2], m);
                        }
                    } else {
                        ZVPlane2Ent* a = nullptr;
                        if (associative &&
                            ZVPlane2Ent::Create(store, nullptr, attrib, e1, e2, size, start1, start2, a) == 0)
                            made = a;
                        else
                            rc = ZVPlane::GeneratePlane(e1, e2, start1, start2, m);
                    }
                    // rc counts only when no associative plane was made. A failure skips just this
                    // offset; the remaining ones are still tried.
                    if (!made && rc != 0) {
                        Command::Message(kNoPlane, ZVMB::OK);
                        continue;
                    }
                    if (!made) made = store.create<ZVPlane>(nullptr, attrib, m, size);
                    level->add_entity(made);
                }
                if (notPoint) Command::Message(kNotAPoint, ZVMB::OK);
                // A single undo state covers all planes of the build, so three offsets are undone
                // together. The position is released before the notes are dropped.
                if (level && !notPoint) {
                    position.set_null();
                    unused.Forget();
                    cmd.NoteState();
                }
                step = 1;
                back = false;
                continue;
            }
            // Kept in last so that Leave learns which event ended the command.
            if (ZVCommandChain::Ends(r)) {
                last = r;
                break;
            }
            // Backing up from the first pick gives step 0, which leaves the loop with EvBackup as
            // the final event.
            if (r == EvBackup) {
                step = Next(step, c, false);
                back = true;
                if (step == 0) last = EvBackup;
                continue;
            }
            if (r != EvNone) continue;
            step = Next(step, c, true);
            back = false;
        }
        ZVCommandChain::Leave(cmd.frame, cmd.id, last);
    });
}

// Asks for three positions and then builds, starting over after each plane. Both the locations and
// their coordinates are kept: the associative plane refers to the locations, the plain one needs
// only the coordinates.
bool ZVPlaneCommands::OnPlaneThreePositions(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_positionsMethod;
        zv_create::ResetPositionMethod(method);
        const bool associative = cmd.id == kThreePositions;
        const unsigned prompts[3] = {kPos1, kPos2, kPos3};
        ZVUnusedLocations unused;
        g_ptr<ZVLocation> locs[3];
        ZVCoord points[3];
        ZVCommandChain chain;
        while (chain.Running()) {
            const int k = chain.Step() - 1;
            Events r;
            {
                // Marks the positions already given while the next one is asked; at the third
                // prompt these are points 0 and 1. The inner block ends the markers before any
                // plane is built.
                ZVTempMarkerArray markers(&cmd.doc);
                for (int j = 0; j < k; ++j) markers.Push(points[j], 1);
                const std::string prompt = Command::Text(prompts[k]);
                r = cmd.doc.GetPos(prompt.c_str(), method, locs[k]);
                unused.Note(locs[k].get());
            }
            // A position event without a location has no coordinate to read, so the same position
            // is asked again.
            if (IsPosition(r) && !locs[k].get()) continue;
            // Take returns the step the chain stands on afterwards. Only a given position leads to
            // k + 2; a backup or an ending event gives another number and returns to the loop
            // condition.
            if (chain.Take(IsPosition(r) ? EvNone : r) != k + 2) continue;
            (void)locs[k]->GetCoord(points[k]);
            if (k < 2) continue;
            // The third answer has moved the chain to step 4. Going back to 3 means that without a
            // level just the last position is asked again.
            chain.GoTo(3);
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            ZVEntityAttrib attrib;
            cmd.doc.HandleAttrib(attrib, nullptr, true);
            ZVStore& store = cmd.doc.GetGDoc();
            const double size = DisplaySize(cmd.doc);
            ZVPlane* made = nullptr;
            ZVPlane3P* a = nullptr;
            if (associative && ZVPlane3P::Create(store, nullptr, attrib, locs[0].get(), locs[1].get(),
                                                 locs[2].get(), size, a) == 0)
                made = a;
            if (!made) {
                ZVMatrix m;
                if (ZVPlane::GeneratePlane(points[0], points[1], points[2], m) != 0) {
                    Command::Message(kNoPlane, ZVMB::OK);
                    chain.GoTo(1);
                    continue;
                }
                made = store.create<ZVPlane>(nullptr, attrib, m, size);
            }
            level->add_entity(made);
            // Lets go of the locations before the notes are dropped, so the next plane starts with
            // none held from this one.
            for (g_ptr<ZVLocation>& l : locs) l = g_ptr<ZVLocation>();
            unused.Forget();
            cmd.NoteState();
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
