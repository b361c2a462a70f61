/*
 * Builds meshes from a grid of points: a generator curve swept along a direction, a generator
 * revolved about an axis, or a sphere. Each command makes a temporary path, a line or an arc, lets
 * Grid fill the point and tangent arrays from generator and path, and hands them to
 * PreviewAndCreateMesh. Sweep and revolve share their first nine steps through AxisRun and add
 * their own from step 10; the sphere runs a shorter chain and supplies its own half circle as
 * generator. A failed grid leads back to step 3, a processed one to step 2.
 */
#include "create/geometry/ZVAxisMeshCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/geometry/ZVMeshCommands.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVArc.h"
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

// Each command keeps its own position method between position prompts, and a run passes it through
// ResetPositionMethod before asking anything.
int ZVAxisMeshCommands::s_sweepMethod = 0;
int ZVAxisMeshCommands::s_revolveMethod = 0;
int ZVAxisMeshCommands::s_sphereMethod = 0;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using A = ZVAxisMeshCommands;
using M = ZVMeshCommands;

constexpr unsigned long kValueMask = 0x1FFF;

void SweepDispatch(ZVDBController& controller, unsigned id) {
    (void)A::OnMeshSweepAxis(controller, id);
}
void RevolveDispatch(ZVDBController& controller, unsigned id) {
    (void)A::OnMeshRevolve(controller, id);
}
void SphereDispatch(ZVDBController& controller, unsigned id) {
    (void)A::OnMeshSphere(controller, id);
}

// A path entity made for the grid only: in the part's store, in no level, forgotten at the end.
template <class T>
struct Temporary {
    T* entity = nullptr;
    Temporary() = default;
    // Copying is barred because two holders would both forget the same entity.
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() { Reset(nullptr); }
    // The entity held so far is forgotten first, so pass a newly made one or null, not the one
    // already held.
    void Reset(T* made) {
        if (entity) g_forget(entity);
        entity = made;
    }
    zv_ptr<ZVEntity> Ptr() const { return zv_ptr<ZVEntity>(zv_ptr_base(entity, 6)); }
};

// The choices shared by sweep and revolve, each tied to a named default. The default objects must
// stay declared after the integers they refer to, because members are initialised in order of
// declaration. The constructor body runs last and so can replace values out of range: a kind of 9
// becomes 1, a count of 0 becomes 2.
struct MeshSettings {
    int kind = 1, genSegs = 2, pathSegs = 2, axisType = 1;
    ZVDefaultInt kindDefault{"MeshEntType", kind}, genDefault{"MeshGenSeg", genSegs},
        pathDefault{"MeshDirSeg", pathSegs}, axisDefault{"MeshAxisType", axisType};
    MeshSettings() {
        if (kind < 1 || kind > 7) kind = 1;
        if (genSegs < 1) genSegs = 2;
        if (pathSegs < 1) pathSegs = 2;
        if (axisType < 1 || axisType > 4) axisType = 1;
    }
};

// Asks until the answer is a choice from 1 to most, a backup or an answer that ends the command. A
// choice is stored in value and reported as EvNone, so that the chain simply advances; on the
// other answers value keeps its former content.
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

// A count of divisions of at least `least` (at least 1); below it the count is raised, `message`
// shown (when given) and the prompt asked again.
Events AskCount(unsigned prompt, int& count, int least, unsigned message) {
    // Raised before the first prompt too, so the number offered is one that would be accepted:
    // with a least of 4, a remembered 2 is shown as 4.
    if (count < least) count = least;
    for (;;) {
        int typed = count;
        const Events r =
            ZVPrompts::GetInput(Command::Text(prompt).c_str(), typed, nullptr, kValueMask, nullptr, 1);
        if (r == EvNone && typed < least) {
            count = least;
            // A message of 0 does not suppress the box; kNoDirection is shown in its place.
            Command::Message(message ? message : A::kNoDirection, ZVMB::IconError);
            continue;
        }
        if (r == EvNone) count = typed;
        return r;
    }
}

// The least divisions of an entity kind, and the message that says so.
int Least(int kind, unsigned& message) {
    // message is set for each kind, to 0 where the least is 1, so nothing from an earlier call
    // remains in it.
    message = kind == 7 ? A::kNurbsDivisions : kind == 6 ? A::kSplineDivisions : 0;
    return kind == 7 ? 4 : kind == 6 ? 2 : 1;
}

// The typed vector: world coordinates when the part's world-coordinate switch is on, else the
// construction plane's (carried to the world).
Events AskVector(ZVPartDoc& doc, ZVCoord& v) {
    int world = 0;
    // A failed read of the switch counts as off, so the vector is then taken in the construction
    // plane.
    const bool inWorld = doc.Get(158, world, true) == 0 && world != 0;
    ZVCoord typed = v;
    const Events r = ZVPrompts::GetInput(Command::Text(A::kVectorPrompt).c_str(), inWorld ? 3 : 4, typed,
                                         nullptr, kValueMask, nullptr, 1, false);
    if (r != EvNone) return r;
    if (!inWorld) doc.VectorCPlaneToWorld(typed);
    v = typed;
    return EvNone;
}

int Grid(bool turn, const zv_ptr<ZVEntity>& gen, int g, const ZVDrawInst* inst, const zv_ptr<ZVEntity>& path,
         int d, bool tangents, g_array<ZVCoord>& grid, g_array<ZVCoord>& rs, g_array<ZVCoord>& re,
         g_array<ZVCoord>& cs, g_array<ZVCoord>& ce) {
    // The grid has one point more than divisions each way: 10 by 20 divisions need 11 * 21 = 231
    // points. The factors are widened before they are multiplied, since the product of two large
    // counts would not fit an int.
    if (g < 1 || d < 1 ||
        static_cast<unsigned long long>(g + 1) * static_cast<unsigned long long>(d + 1) > M::kMaxGridPoints)
        return 29;
    try {
        return ZVMesh::TwoCurve(turn, true, gen, g, inst, path, d, nullptr, grid, tangents, rs, re, cs, ce);
    } catch (const std::bad_alloc&) {
        // Running out of memory gives the same code as too large a grid; the callers only test for
        // a result other than 0.
        return 29;
    }
}

}  // namespace

// Tells which direction steps an axis type uses: type 1 takes two positions (1 and 2), types 2 and
// 3 a picked curve (3), type 4 a typed vector (4). A revolution of type 4 also needs step 5,
// because a vector alone does not say where the axis lies.
bool ZVAxisMeshCommands::DirectionStepApplies(int step, int axisType, bool revolution) {
    switch (step) {
        case 1:
        case 2:
            return axisType == 1;
        case 3:
            return axisType == 2 || axisType == 3;
        case 4:
            return axisType == 4;
        case 5:
            return revolution && axisType == 4;
        default:
            return false;
    }
}

void ZVAxisMeshCommands::Install() {
    zv_create::Provide({kSweep}, &SweepDispatch);
    zv_create::Provide({kRevolve}, &RevolveDispatch);
    zv_create::Provide({kSphere}, &SphereDispatch);
}

// Covers the three ids that Install provides one by one; an id added there belongs here as well.
void ZVAxisMeshCommands::Uninstall() {
    zv_create::Withdraw({kSweep, kRevolve, kSphere});
}

namespace {

// The generator, its divisions and the direction (or axis) steps that 41158 and 41160 share: steps
// 1 kind, 2 generator, 3 divisions, 4 axis type, 5-9 the direction steps (5 + the table's step - 1).
struct AxisRun {
    AxisRun(Command& c, bool isRevolution, int& positionMethod)
        : cmd(c), revolution(isRevolution), method(positionMethod) {}
    Command& cmd;
    bool revolution;
    int& method;
    MeshSettings settings;
    zv_ptr<ZVEntity> gen;
    ZVDrawInst* genInst = nullptr;
    // What the direction steps leave behind for the final step. A sweep reads direction, kept at
    // unit length, and length; a revolution reads axisPoint and direction, whose size may then be
    // other than 1.
    ZVCoord first, second, direction, axisPoint;
    double length = 0.0;
    ZVCommandChain chain;

    // Runs direction step k, numbered as in DirectionStepApplies. EvNone means the values are set,
    // a backup or ending answer is passed on, and -1 means the input was refused with a message
    // and the step must be asked again.
    Events DirectionStep(int k) {
        if (k == 1 || k == 5) {
            ZVCoord& into = k == 1 ? first : axisPoint;
            const Events r = PositionAnswer(cmd.doc.GetPos(Command::Text(A::kPos1).c_str(), method, into));
            // With an axis through two positions, the first one also fixes where the axis lies.
            if (k == 1 && r != EvBackup && !ZVCommandChain::Ends(r)) axisPoint = first;
            return r >= 1 && r <= 12 ? EvNone : r;
        }
        if (k == 2) {
            ZVCoord p = second;
            Events r = PositionAnswer(cmd.doc.GetPos(Command::Text(A::kPos2).c_str(), method, p));
            if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
            // Written as a negated comparison so that a distance that is not a number is refused
            // as well. second changes only after this test.
            if (!((p - first).Magnitude() >= zv_create::kMinLength)) {
                Command::Message(A::kCoincide, ZVMB::IconError);
                return static_cast<Events>(-1);
            }
            second = p;
            // From (0,0,0) to (0,0,5) the direction is (0,0,1) and the length 5, which the sweep
            // later offers at its length prompt.
            direction = p - first;
            length = direction.Magnitude();
            direction.Normalize();
            return EvNone;
        }
        if (k == 3) {
            const int type = settings.axisType;
            ZVSystemMask mask;
            (void)mask.AddEntity(ZVMask_Line);
            if (revolution) (void)mask.AddEntity(ZVMask_Vector);
            if (type == 3)
                for (const ZVMaskTypes t : {ZVMask_Arc, ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS})
                    (void)mask.AddEntity(t);
            std::string prompt;
            if (revolution)
                prompt = type == 2
                             ? ZVWinApp::FormatString(A::kAxisLinePick, {ZVWinApp::LoadString(A::kLineWord)})
                             : Command::Text(A::kAxisCurvePick);
            else
                prompt = Command::Text(type == 2 ? A::kLinePick : A::kCurvePick);
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            int segment = 1;
            double t = 0.0;
            const Events r = cmd.doc.GetOneEntity(prompt.c_str(), picked, inst, 2, &segment, &t, nullptr,
                                                  nullptr, "axisline");
            if (r != EvNone || !picked.get()) return r;
            double end = 0.0;
            bool atStart = true;
            // The end of the curve nearer to the pick supplies both the axis point and the
            // tangent.
            ZVMathEntity::NearestEndPoint(picked.get(), inst, segment, t, end, atStart);
            ZVMatrix w;
            (void)ZVMathEntity::BuildWorldMatrix(picked, inst, w);
            ZVCoord p, d;
            const int rc = picked->Evaluate(false, false, segment, end, &w, &p, &d);
            // Result 76 is let through along with 0; the size of the derivative then decides
            // whether there is a usable direction.
            if ((rc != 0 && rc != 76) || !(d.Magnitude() >= zv_create::kMinLength)) {
                Command::Message(A::kNoDirection, ZVMB::IconError);
                return static_cast<Events>(-1);
            }
            d.Normalize();
            // A sweep runs from the picked end into the curve: a line from (0,0,0) to (10,0,0)
            // picked near its far end gives (-1,0,0). A revolution keeps the curve's own sense, so
            // the end picked on a line does not reverse the turn.
            if (!revolution && !atStart) d = d * -1.0;
            direction = d;
            axisPoint = p;
            length = picked->Length();
            return EvNone;
        }
        ZVCoord v = direction;
        const Events r = AskVector(cmd.doc, v);
        if (r != EvNone) return r;
        if (!(v.Magnitude() >= zv_create::kMinLength)) {
            Command::Message(A::kNoDirection, ZVMB::IconError);
            return static_cast<Events>(-1);
        }
        length = v.Magnitude();
        // The sweep multiplies direction by length later, so it needs a unit vector: (0,3,4) is
        // kept as (0,0.6,0.8) with length 5. For a revolution the vector only marks a second point
        // on the axis and may keep its size.
        direction = revolution ? v : v * (1.0 / length);
        return EvNone;
    }

    // Steps 1 to 9; false when the step was not one of them.
    bool Common() {
        const int step = chain.Step();
        if (step == 1) {
            chain.Take(AskMenu(ZVMeshCommands::kKindPrompt, ZVMeshCommands::kKindMenu, settings.kind, 7));
            if (revolution && settings.kind == 7) {
                if (settings.genSegs < 4) settings.genSegs = 4;
                if (settings.pathSegs < 4) settings.pathSegs = 4;
            }
            return true;
        }
        if (step == 2) {
            ZVSystemMask curves;
            for (const ZVMaskTypes t : {ZVMask_Line, ZVMask_Arc, ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS})
                (void)curves.AddEntity(t);
            int segment = 1;
            double t = 0.0;
            chain.Take(cmd.doc.GetOneEntity(Command::Text(ZVMeshCommands::kGenerator).c_str(), gen, genInst,
                                            revolution ? 0 : 2, &segment, &t, nullptr, nullptr,
                                            revolution ? nullptr : "gen"));
            return true;
        }
        if (step == 3) {
            unsigned message = 0;
            // Only a revolution holds kinds 6 and 7 to their higher least; a sweep accepts a
            // single division for any kind.
            const int least = revolution ? Least(settings.kind, message) : 1;
            chain.Take(AskCount(ZVMeshCommands::kGenDivisions, settings.genSegs, least, message));
            return true;
        }
        if (step == 4) {
            chain.Take(AskMenu(revolution ? A::kAxisPrompt : A::kDirectionPrompt, A::kAxisMenu,
                               settings.axisType, 4));
            return true;
        }
        if (step < 5 || step > 9) return false;
        const int k = step - 4;
        // A step the axis type does not use is passed over in the direction of travel. In a sweep
        // of type 4, going forward skips 5, 6 and 7, asks for the vector at 8 and skips 9; a
        // backup that lands on 9 goes on down to 8.
        if (!A::DirectionStepApplies(k, settings.axisType, revolution)) {
            chain.GoTo(chain.Last() == EvBackup ? step - 1 : step + 1);
            return true;
        }
        const Events r = DirectionStep(k);
        // A refused input is kept from the chain, so the step stays current and is asked again.
        if (r != static_cast<Events>(-1)) chain.Take(r);
        return true;
    }
};

}  // namespace

bool ZVAxisMeshCommands::OnMeshSweepAxis(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        zv_create::ResetPositionMethod(s_sweepMethod);
        AxisRun run(cmd, false, s_sweepMethod);
        Temporary<ZVLine> path;
        path.Reset(cmd.doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(), ZVCoord()));
        while (run.chain.Running()) {
            if (run.Common()) continue;
            const int step = run.chain.Step();
            if (step == 10) {
                double typed = run.length;
                const Events r = ZVPrompts::GetInput(Command::Text(kLengthPrompt).c_str(), typed, nullptr,
                                                     kValueMask, nullptr, 1);
                // The absolute value is tested, so a negative length is allowed and sweeps against
                // the direction.
                if (r == EvNone && !(std::fabs(typed) >= zv_create::kMinLength)) {
                    Command::Message(kNoDirection, ZVMB::IconError);
                    continue;
                }
                if (run.chain.Take(r) == 11) run.length = typed;
                continue;
            }
            if (step == 11) {
                run.chain.Take(AskCount(kSweepDivisions, run.settings.pathSegs, 1, 0));
                continue;
            }
            // Set before the checks below, so each failure returns to the generator divisions with
            // the other choices kept; success overrides it with step 2 for the next generator.
            run.chain.GoTo(3);
            if (!run.gen.get()) {
                Command::Message(ZVMeshCommands::kNotEntity, ZVMB::OK);
                continue;
            }
            path.entity->backup_geometry();
            // One line serves the whole run: its start stays at the origin and only its end moves,
            // so direction (0,0,1) and length 5 put the end at (0,0,5).
            path.entity->SetEnd(run.direction * run.length);
            path.entity->UpdateAll();
            g_array<ZVCoord> grid, rs, re, cs, ce;
            // Only kinds 6 and 7 use end tangents. Grid and the preview must get the same flag,
            // since it tells whether the four tangent arrays count.
            const bool tangents = run.settings.kind > 5;
            if (Grid(false, run.gen, run.settings.genSegs, run.genInst, path.Ptr(), run.settings.pathSegs,
                     tangents, grid, rs, re, cs, ce) != 0) {
                Command::Message(ZVMeshCommands::kCannotMake, ZVMB::IconError);
                continue;
            }
            PreviewAndCreateMesh(cmd.doc, run.settings.kind, run.settings.genSegs, run.settings.pathSegs,
                                 grid, tangents, rs, re, cs, ce, cmd.Recording());
            run.chain.GoTo(2);
        }
        run.chain.Leave(cmd.frame, cmd.id);
    });
}

bool ZVAxisMeshCommands::OnMeshRevolve(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        zv_create::ResetPositionMethod(s_revolveMethod);
        AxisRun run(cmd, true, s_revolveMethod);
        double angle = 90.0;
        const ZVDefaultDouble angleDefault("MeshRevolveAngle", angle);
        // A remembered angle that is infinite or not a number would spoil the path arc, so it
        // falls back to 90 degrees.
        if (!std::isfinite(angle)) angle = 90.0;
        Temporary<ZVArc> path;
        while (run.chain.Running()) {
            if (run.Common()) continue;
            const int step = run.chain.Step();
            if (step == 10) {
                run.chain.Take(ZVPrompts::GetInput(Command::Text(kAnglePrompt).c_str(), angle, nullptr,
                                                   kValueMask, nullptr, 1));
                continue;
            }
            if (step == 11) {
                unsigned message = 0;
                const int least = Least(run.settings.kind, message);
                run.chain.Take(AskCount(kRevolveDivisions, run.settings.pathSegs, least, message));
                continue;
            }
            run.chain.GoTo(3);
            if (!run.gen.get()) {
                Command::Message(ZVMeshCommands::kNotEntity, ZVMB::OK);
                continue;
            }
            // The axis frame: its z along the axis, its x toward the generator's start.
            ZVMatrix frame;
            if (ZVMath::MatrixVector(run.axisPoint, run.axisPoint + run.direction, frame) != 0) {
                Command::Message(kNoDirection, ZVMB::IconError);
                continue;
            }
            ZVMatrix w;
            (void)ZVMathEntity::BuildWorldMatrix(run.gen, run.genInst, w);
            // The generator's start, parameter 0 of segment 1, is taken in the world because the
            // axis frame is in the world too.
            ZVCoord start;
            (void)run.gen->Evaluate(false, false, 1, 0.0, &w, &start);
            frame.Divide(start);
            // Divide has carried the start into the axis frame, so its x and y give its angle
            // about the axis. A start at (0,2,5) there lies at 90 degrees, and turning the frame
            // by that much brings x round to it.
            frame.RotateLocal(0.0, 0.0, ZVMath::atan3(start.y(), start.x()));
            // The arc starts at angle 0, on the side of the generator's start, and spans the typed
            // angle. It is made anew each pass because its frame depends on the axis and the
            // generator.
            path.Reset(cmd.doc.GetGDoc().create<ZVArc>(nullptr, ZVEntityAttrib(), frame, 1.0, 0.0,
                                                       ZVMath::Normalize(angle * ZVMath::DegToRad)));
            g_array<ZVCoord> grid, rs, re, cs, ce;
            const bool tangents = run.settings.kind > 5;
            if (Grid(true, run.gen, run.settings.genSegs, run.genInst, path.Ptr(), run.settings.pathSegs,
                     tangents, grid, rs, re, cs, ce) != 0) {
                Command::Message(ZVMeshCommands::kCannotMake, ZVMB::IconError);
                continue;
            }
            PreviewAndCreateMesh(cmd.doc, run.settings.kind, run.settings.genSegs, run.settings.pathSegs,
                                 grid, tangents, rs, re, cs, ce, cmd.Recording());
            run.chain.GoTo(2);
        }
        run.chain.Leave(cmd.frame, cmd.id);
    });
}

bool ZVAxisMeshCommands::OnMeshSphere(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_sphereMethod;
        zv_create::ResetPositionMethod(method);
        int kind = 1, form = 1, latitude = 2, longitude = 2;
        double radius = 0.5;
        const ZVDefaultInt kindDefault("MeshEntType", kind), formDefault("MeshSphereRadOpt", form),
            latDefault("MeshLatitude", latitude), longDefault("MeshLongitude", longitude);
        const ZVDefaultDouble radiusDefault("MeshRadius", radius);
        if (kind < 1 || kind > 7) kind = 1;
        if (form < 1 || form > 2) form = 1;
        if (!(radius >= zv_create::kMinLength)) radius = 0.5;
        ZVCoord centre;
        Temporary<ZVArc> equator, meridian;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                chain.Take(AskMenu(ZVMeshCommands::kKindPrompt, ZVMeshCommands::kKindMenu, kind, 7));
            } else if (step == 2) {
                chain.Take(AskMenu(kSizeFormPrompt, kSizeFormMenu, form, 2));
            } else if (step == 3) {
                chain.Take(
                    PositionAnswer(cmd.doc.GetPos(Command::Text(kCentrePrompt).c_str(), method, centre)));
            } else if (step == 4) {
                // The radius is what is kept, whichever form is asked: a radius of 0.5 is shown as
                // diameter 1, and a typed diameter of 3 is stored as 1.5.
                double shown = form == 2 ? radius * 2 : radius;
                const Events r =
                    ZVPrompts::GetInput(Command::Text(form == 2 ? kDiameterPrompt : kRadiusPrompt).c_str(),
                                        shown, nullptr, kValueMask, nullptr, 1);
                const double typed = form == 2 ? shown / 2 : shown;
                if (r == EvNone && !(typed >= zv_create::kMinLength)) {
                    Command::Message(kNoDirection, ZVMB::IconError);
                    continue;
                }
                if (chain.Take(r) == 5) radius = typed;
            } else if (step == 5) {
                chain.Take(AskCount(kLatitudePrompt, latitude, 1, 0));
            } else if (step == 6) {
                chain.Take(AskCount(kLongitudePrompt, longitude, 1, 0));
            } else {
                // A failed grid returns to the centre; a processed sphere goes to step 2, the
                // choice between radius and diameter.
                chain.GoTo(3);
                ZVMatrix flat;
                flat.TranslateTo(centre);
                ZVMatrix side;
                side.SetStandardView(5);
                side.TranslateTo(centre);
                ZVStore& store = cmd.doc.GetGDoc();
                // The path of the sphere: a sweep of 0 stands for the full circle.
                equator.Reset(
                    store.create<ZVArc>(nullptr, ZVEntityAttrib(), flat, radius, ZVMath::PI1_5, 0.0));
                // The generator: half a circle, from 90 to 270 degrees in its own frame, which
                // reaches from pole to pole.
                meridian.Reset(
                    store.create<ZVArc>(nullptr, ZVEntityAttrib(), side, radius, ZVMath::PI0_5, ZVMath::PI));
                g_array<ZVCoord> grid, rs, re, cs, ce;
                const bool tangents = kind > 5;
                // longitude counts the rings between the poles and latitude half the divisions
                // around. With both at 2 the half circle gets 3 divisions and the full circle 4, a
                // grid of 4 * 5 = 20 points. PreviewAndCreateMesh below must be given the same two
                // counts.
                if (Grid(true, meridian.Ptr(), longitude + 1, nullptr, equator.Ptr(), 2 * latitude, tangents,
                         grid, rs, re, cs, ce) != 0) {
                    Command::Message(ZVMeshCommands::kCannotMake, ZVMB::IconError);
                    continue;
                }
                PreviewAndCreateMesh(cmd.doc, kind, longitude + 1, 2 * latitude, grid, tangents, rs, re, cs,
                                     ce, cmd.Recording());
                chain.GoTo(2);
            }
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
