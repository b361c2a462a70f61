/*
 * Places surface texture symbols as copies of a template, each by one of three routines chosen by
 * the template's leader type: with a leader, on a curve, or at a point with a direction. RunSymbol
 * is given callbacks for the template, the placing and the remembered angle. Each routine prompts
 * until it has usable answers, positions the symbol, finds it an owner, writes its statement,
 * notes the undo state and only then sets `placed`. The curve drag and the curve placing share one
 * alignment calculation, so the symbol lands as it was shown.
 */
#include "create/symbols/ZVSurfaceTextureCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

int ZVSurfaceTextureCommand::s_method = 0;

namespace {

using zv_create::Command;
using zv_create::CPlane;
using zv_create::Drop;
using S = ZVSurfaceTextureCommand;

void Dispatch(ZVDBController& controller, unsigned) {
    (void)S::OnSurfaceTexture(controller);
}

// Relies on the mask values from line to NURBS being one unbroken run of curves: a kind inserted
// between them would count as a curve too. A vector is tested by itself.
bool IsCurve(ZVMaskTypes type) {
    return (type >= ZVMask_Line && type <= ZVMask_NURBS) || type == ZVMask_Vector;
}

// The point of a curve at a segment and parameter, in the world; false when it has none there.
bool PointOn(const zv_ptr<ZVEntity>& curve, const ZVDrawInst* inst, int segment, double t, ZVCoord& out) {
    // A curve picked inside a drawing instance needs that instance's transformation, so the point
    // is evaluated through the world matrix built from both.
    if (!curve.get()) return false;
    ZVMatrix m;
    (void)ZVMathEntity::BuildWorldMatrix(curve, inst, m);
    const int r = curve->Evaluate(false, false, segment, t, &m, &out);
    // Results 0 and 76 both count as a point. The finite tests keep NaN and infinity out of the
    // symbol's matrix.
    return (r == 0 || r == 76) && std::isfinite(out.x()) && std::isfinite(out.y()) && std::isfinite(out.z());
}

void LeaderAttribs(ZVPartDoc& doc, ZVSurfaceTexture& symbol) {
    zv_create::LeaderAttribs(doc, symbol, false);
}

// The update comes last so that it works with the attributes just set.
void CompleteAttribs(ZVPartDoc& doc, ZVEntity& entity) {
    zv_create::ActiveAttribs(doc, entity);
    entity.OnUpdate();
}

// Holds only references, so it is good just for the one place call it is built in. Writing
// sideAngle changes the variable in OnSurfaceTexture, which carries the angle on to the next
// symbol.
struct Placing {
    Command& cmd;
    ZVSurfaceTextureSheetPort& sheet;
    const ZVSurfaceTexture& templ;
    double& sideAngle;  // degrees, the typed angle's setting
};

// Adds the placed symbol to the drawing instance, else the sheet's level, else the active level;
// false when there is none to be had.
bool Own(const Placing& p, ZVSurfaceTexture& symbol, ZVDrawInst* inst) {
    if (!zv_create::Own(p.cmd, p.sheet, symbol, inst)) return false;
    symbol.SetDispView(zv_create::ActiveDispView());
    return true;
}

// Type 0: leader point, text position, further arrows.
Events PlaceWithLeader(const Placing& p, ZVSurfaceTexture& symbol, const zv_ptr<ZVEntity>& held,
                       zv_experiment& change, bool& placed) {
    ZVPartDoc& doc = p.cmd.doc;
    // Read once, so the leader point, the drag and the final position use the same plane.
    const ZVMatrix cplane = CPlane(doc);
    for (;;) {
        g_ptr<ZVLocation> tip;
        const Events r = zv_create::PositionAnswer(
            doc.GetPos(Command::Text(S::kLeaderPrompt).c_str(), S::s_method, tip, "loc"));
        if (r == EvBackup || ZVCommandChain::Ends(r)) {
            Drop(tip);
            return r;
        }
        if (r > 9 || !tip.get()) {
            Drop(tip);
            continue;
        }
        ZVDrawInst* leaderInst = tip->GetDrawInst();
        ZVCoord point;
        (void)tip->GetCoord(point);
        // A first position for the drag: the plane's axes with the origin at the leader point.
        // MoveBase sets the final one.
        ZVMatrix m = cplane;
        m.TranslateTo(point);
        (void)symbol.SetNetMatrix(m, true);
        // In plane coordinates z is the height above the plane, and the drag is held at that
        // height: with a plane parallel to world xy at z = 5, a tip at z = 8 gives 3.
        ZVCoord local = point;
        doc.WorldToCPlane(local);
        // Without this, a second pass after back-up at the text prompt would add a leader to the
        // one from the first pass.
        symbol.ClearLeaders();
        symbol.AppendLocation(tip.get());
        // The leaders are built before LeaderAttribs runs, the same order as in `rebuild` below.
        symbol.BuildLeaders();
        LeaderAttribs(doc, symbol);
        CompleteAttribs(doc, symbol);
        g_ptr<ZVLocation> at;
        Events t;
        {
            ZVTextAnim anim(&symbol, 0, false, true);
            anim.SetHeight(local.z());
            t = zv_create::PositionAnswer(
                doc.GetPosDetail(Command::Text(S::kTextPrompt).c_str(), S::s_method, at, "hTextLoc", "loc", &anim));
            anim.SetData(nullptr, 0);
        }
        if (ZVCommandChain::Ends(t)) {
            Drop(at);
            return t;
        }
        // Only `at` is dropped here; the tip was appended to the symbol, whose leaders are cleared
        // on the next pass.
        if (t == EvBackup || t > 9 || !at.get() || !held.get()) {
            Drop(at);
            continue;  // the leader point again
        }
        ZVCoord where;
        (void)at->GetCoord(where);
        ZVDrawInst* inst = at->GetDrawInst();
        symbol.MoveBase(cplane, where);
        (void)symbol.SetBaseLoc(at.get());
        // The instance of the text position comes first; the leader's serves when the text lies in
        // none.
        ZVDrawInst* tagged = inst ? inst : leaderInst;
        // Without an owner the answer is back-up with `placed` still false, and nothing is
        // recorded.
        if (!Own(p, symbol, tagged)) return EvBackup;
        std::string statement;
        symbol.GetMacroString(statement);
        // The creating statement carries no arrow: the symbol is made, fetched by LASTENT and then
        // given its first arrow by the same SURFTEXTADDARROW that records the further ones.
        p.cmd.Write("CLEAR hSurfaceTexture\nHENTITY hSurfaceTexture\n" + statement +
                    ", hTextLoc\nLASTENT hSurfaceTexture\nSURFTEXTADDARROW hSurfaceTexture, loc\n");
        // Noted before the further arrows are asked for, so that ending the command at their
        // prompt keeps the symbol.
        change.note_state();
        p.cmd.NoteState();
        placed = true;
        // Further arrows until accept or back-up; those added stay.
        zv_create::MoreLeaders more{S::kMorePrompt, "loc"};
        more.tagFirst = true;
        more.update = true;
        more.record = "SURFTEXTADDARROW hSurfaceTexture, loc\n";
        more.rebuild = [&] {
            symbol.BuildLeaders();
            LeaderAttribs(doc, symbol);
        };
        return zv_create::AddLeaders(p.cmd, symbol, held, tagged, S::s_method, more);
    }
}

// Type 1: on a curve.
Events PlaceOnCurve(const Placing& p, ZVSurfaceTexture& symbol, zv_experiment& change, bool& placed) {
    ZVPartDoc& doc = p.cmd.doc;
    for (;;) {
        CompleteAttribs(doc, symbol);
        zv_ptr<ZVEntity> curve;
        ZVDrawInst* inst = nullptr;
        int segment = 1;
        double t = 0;
        ZVCoord pick;
        Events r;
        {
            ZVAlignedSurfaceTextureAnim anim(&symbol);
            ZVSystemMask mask;
            (void)mask.SetEntities({ZVMask_Line, ZVMask_Arc, ZVMask_Polyline, ZVMask_Conic, ZVMask_Spline,
                                    ZVMask_NURBS, ZVMask_Vector});
            r = doc.GetOneEntity(Command::Text(S::kTextPrompt).c_str(), curve, inst, 0, &segment, &t, nullptr, &pick,
                                 nullptr, &anim);
            anim.SetData(nullptr, 0);
        }
        if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
        ZVCoord on;
        // The kind is checked again after the mask, and a curve that gives no finite point there
        // asks again without a message.
        if (r != 0 || !curve.get() || !IsCurve(curve->GetMaskType()) || !PointOn(curve, inst, segment, t, on))
            continue;
        (void)symbol.SetNetMatrix(ZVAlignedSurfaceTextureAnim::Aligned(CPlane(doc), on, pick), true);
        if (!Own(p, symbol, inst)) return EvBackup;
        p.cmd.Write(zv_create::ExportStatement(symbol));
        change.note_state();
        p.cmd.NoteState();
        placed = true;
        return EvNone;
    }
}

// Type 2: a point and a direction or a typed angle.
Events PlaceWithDirection(const Placing& p, ZVSurfaceTexture& symbol, zv_experiment& change, bool& placed) {
    ZVPartDoc& doc = p.cmd.doc;
    const ZVMatrix cplane = CPlane(doc);
    for (;;) {
        CompleteAttribs(doc, symbol);
        g_ptr<ZVLocation> at;
        const Events r = zv_create::PositionAnswer(
            doc.GetPos(Command::Text(S::kPointPrompt).c_str(), S::s_method, at, "loc"));
        if (r == EvBackup || ZVCommandChain::Ends(r)) {
            Drop(at);
            return r;
        }
        ZVCoord point;
        if (r > 9 || !at.get() || at->GetCoord(point) != ZVLocation::Valid) {
            // The message appears only when a location was given but has no valid coordinates;
            // other unusable answers just ask again.
            if (at.get()) Command::Message(S::kNoPoint, ZVMB::IconError);
            Drop(at);
            continue;
        }
        // Made anew on each pass, so a new point does not start with the markers of the one given
        // up.
        ZVTempMarkerArray markers(&doc);
        markers.Push(point, 1);
        // Both points are taken into plane coordinates, so the angle is measured in the
        // construction plane and not in world xy.
        ZVCoord from = point;
        doc.WorldToCPlane(from);
        double angle = 0;
        // `typed` selects which of the two prompts is shown; `back` tells a break by back-up from
        // a break with a finished angle.
        bool back = false, typed = false;
        for (;;) {
            if (!typed) {
                ZVCoord towards;
                const std::string menu = Command::Text(S::kDirectionMenu);
                const Events d = zv_create::PositionAnswer(doc.GetPos(Command::Text(S::kDirectionPrompt).c_str(),
                                                                      S::s_method, towards, nullptr, nullptr, 0,
                                                                      nullptr, 0, nullptr, 5631, menu.c_str()));
                if (d == EvBackup) {
                    back = true;
                    break;
                }
                if (ZVCommandChain::Ends(d)) {
                    Drop(at);
                    return d;
                }
                // Result 11 switches to the typed angle, without using `towards`.
                if (d == 11) {
                    typed = true;
                    continue;
                }
                markers.Push(towards, 1);
                doc.WorldToCPlane(towards);
                angle = S::DirectionAngle(from, towards);
                break;
            }
            // A working copy: the remembered setting changes only once a finite angle is accepted,
            // so back-up leaves it as it was.
            double value = p.sideAngle;
            const Events a = ZVPrompts::GetInput(Command::Text(S::kAnglePrompt).c_str(), value, "dAngle", 8191,
                                                 nullptr, 1);
            if (a == EvBackup) {
                typed = false;
                continue;
            }
            if (ZVCommandChain::Ends(a)) {
                Drop(at);
                return a;
            }
            if (a != 0 || !std::isfinite(value)) continue;
            p.sideAngle = value;
            angle = S::TypedAngle(value);
            break;
        }
        if (back) {
            Drop(at);
            continue;
        }
        ZVMatrix m = cplane;
        // The turn is about the plane's own z axis, so the symbol stays in the plane.
        m.RotateLocal(0.0, 0.0, angle);
        ZVDrawInst* inst = at->GetDrawInst();
        symbol.MoveBase(m, point);
        (void)symbol.SetBaseLoc(at.get());
        if (!Own(p, symbol, inst)) return EvBackup;
        p.cmd.Write(zv_create::ExportStatement(symbol));
        change.note_state();
        p.cmd.NoteState();
        placed = true;
        return EvNone;
    }
}

// Each call makes one symbol in its own zv_experiment. The template is read but not changed, so
// the next symbol starts from the same one.
Events Place(const Placing& p, bool& placed) {
    ZVPartDoc& doc = p.cmd.doc;
    zv_experiment change(&doc);
    auto* symbol = zv_create::Copy(doc, p.templ);
    const zv_ptr<ZVEntity> held = zv_create::Hold(symbol);
    LeaderAttribs(doc, *symbol);
    // The default takes type 0 and any value besides 1 and 2, so an unknown type is placed with a
    // leader. Only that route needs `held`, to see whether the symbol outlived its prompts.
    switch (symbol->GetLeaderType()) {
        case 1:
            return PlaceOnCurve(p, *symbol, change, placed);
        case 2:
            return PlaceWithDirection(p, *symbol, change, placed);
        default:
            return PlaceWithLeader(p, *symbol, held, change, placed);
    }
}

}  // namespace

ZVAlignedSurfaceTextureAnim::ZVAlignedSurfaceTextureAnim(ZVSurfaceTexture* symbol)
    : ZVTextAnim(symbol, 0, false, true), symbol_(symbol) {}

// Turns the symbol so that its y axis points from the curve to `side`. With the world plane,
// onCurve (2, 0) and side (2, 3) give v = (0, 3), an angle of PI/2 and so no turn; side (5, 0)
// gives v = (3, 0) and a turn of -PI/2.
ZVMatrix ZVAlignedSurfaceTextureAnim::Aligned(const ZVMatrix& cplane, const ZVCoord& onCurve, const ZVCoord& side) {
    ZVCoord v = side - onCurve;
    // The vector is brought to the plane's axes first, because the angle is measured from the
    // plane's x axis.
    cplane.VectorDivide(v);
    ZVMatrix m = cplane;
    m.RotateLocal(0.0, 0.0, ZVMath::atan3(v.y(), v.x()) - ZVMath::PI0_5);
    m.TranslateTo(onCurve);
    return m;
}

void ZVAlignedSurfaceTextureAnim::OnEvent(Events event, const ZVCoord& cursor, const zv_ptr<ZVEntity>& entity,
                                          const ZVDrawInst* instance, int segment, double parameter) {
    if (event != EvMouseMove && event != EvToggle) return;
    if (!symbol_) return;
    ZVMatrix cplane;
    ZVPartDoc* doc = GetPartDoc();
    if (!doc || doc->GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
    // Set for both branches below, so from the first such event on the plain moves no longer reach
    // the base class.
    placed_ = true;
    if (entity.get() && IsCurve(entity->GetMaskType())) {
        ZVCoord on;
        // When the curve gives no point, the symbol keeps the matrix of the event before.
        if (PointOn(entity, instance, segment, parameter, on))
            (void)symbol_->SetNetMatrix(Aligned(cplane, on, cursor), true);
    } else {
        // Off any curve the symbol follows the cursor unturned, in the plane's directions.
        ZVMatrix m = cplane;
        m.TranslateTo(cursor);
        (void)symbol_->SetNetMatrix(m, true);
    }
    symbol_->OnUpdate();
}

// The plain cursor moves of the text drag do not apply: the entity events place the symbol.
void ZVAlignedSurfaceTextureAnim::OnEvent(int event) {
    // Until the first entity event the base drag still moves the symbol; after it a plain move
    // would undo the alignment.
    if (!placed_) ZVTextAnim::OnEvent(event);
}

// Expects both points in plane coordinates and ignores z: from (1, 1) to (1, 4) is atan3(3, 0), or
// PI/2.
double ZVSurfaceTextureCommand::DirectionAngle(const ZVCoord& from, const ZVCoord& to) {
    return ZVMath::atan3(to.y() - from.y(), to.x() - from.x());
}

// 270 degrees becomes 1.5 PI before Normalize brings it into its range.
double ZVSurfaceTextureCommand::TypedAngle(double degrees) {
    return ZVMath::Normalize(degrees * ZVMath::PI / 180.0);
}

// The slot is chosen by the symbol type, so this factory does not replace that of another symbol.
void ZVSurfaceTextureCommand::SetSheetFactory(SheetFactory factory) {
    zv_create::Factory<ZVSurfaceTexture>() = std::move(factory);
}

bool ZVSurfaceTextureCommand::HasSheetFactory() {
    return static_cast<bool>(zv_create::Factory<ZVSurfaceTexture>());
}

void ZVSurfaceTextureCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVSurfaceTextureCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

bool ZVSurfaceTextureCommand::OnSurfaceTexture(ZVDBController& controller) {
    // The callbacks below hold this local by reference, so RunSymbol must be done with them before
    // this function returns.
    double sideAngle = 270.0;
    zv_create::Symbol<ZVSurfaceTexture> symbol{zv_create::SymbolMember::SurfaceTexture, s_method};
    symbol.around = [&sideAngle](const std::function<void()>& run) {
        // Lives exactly as long as run(), so the angle's setting spans all the symbols placed in
        // it.
        const ZVDefaultDouble remembered("SideOrientationAngle", sideAngle);
        run();
    };
    symbol.templ = [](ZVPartDoc& doc) {
        ZVNoteAttrib text;
        doc.HandleNoteAttrib(text, nullptr, true);
        // The template is created in the scratch store and not in the part, so editing it does not
        // touch the drawing; only the copies made by Place enter the part.
        return ZVStore::scratch().create<ZVSurfaceTexture>(nullptr, text, ZVMatrix(), nullptr, nullptr);
    };
    symbol.place = [&sideAngle](Command& cmd, ZVSurfaceTextureSheetPort& sheet, ZVSurfaceTexture& templ,
                                bool& placed) {
        return Place(Placing{cmd, sheet, templ, sideAngle}, placed);
    };
    return zv_create::RunSymbol(controller, symbol);
}
