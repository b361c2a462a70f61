/*
 * Points selected dimensions at new geometry, one after the other. The command walks a list of
 * tracked pointers, and Reattach sends each dimension by its exact class to a prompt for a
 * position, an arc or a line, or to the longer dialogues for linear and angular dimensions.
 * Answers travel as Events: for a handled dimension 0 and 11 move the walk forward, back-up moves
 * it back, and the ending events leave the command. Changes to a dimension go through Change::Run,
 * which applies, records and notes each one. The helpers share Picks(), which the command sets
 * before its first prompt and restores when it leaves.
 */
#include "create/dimensions/ZVReattachCommand.h"

#include "create/dimensions/ZVAngularDimCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "core/zv_ptr_set.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVUnusedLocations.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using R = ZVReattachCommand;

constexpr ZVMaskTypes kDimensionKinds = static_cast<ZVMaskTypes>(40);
// Shared by both kinds of entity pick, here and in the angular dialogue, so that they accept the
// same answers. It differs from the 0x1FFF of the value prompts in the single bit 0x800.
constexpr unsigned long kPickButtons = 0x17FF;
// The names the changes' handles are recorded under.
constexpr const char* kLocationName = "locAttach";
constexpr const char* kEntityName = "entAttach";

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

// Relies on the order of the enum, and back-up is inside the range. A caller that treats back-up
// in its own way has to test for it before it calls this.
bool Ending(Events r) {
    return r >= EvBackup && r <= EvDeactivate;
}

// The caller passes its own __LINE__, so the message names the place that refused the pick and not
// this helper.
void WrongKind(int line) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, R::kWrongKind,
                                     {"ZVReattachCommand.cpp", line});
}

// The locations the running command's prompts and copies made: each change forgets, inside its
// own undo step, those that no dimension took in.
ZVUnusedLocations*& Picks() {
    // Null while no command runs; Noted then hands its location straight back. The list itself is
    // a local of the command, so this pointer must not outlive it.
    static ZVUnusedLocations* picks = nullptr;
    return picks;
}

// Also called with null, because the prompts pass their result through here before they test it.
ZVLocation* Noted(ZVLocation* loc) {
    return Picks() ? Picks()->Note(loc) : loc;
}

// Gives null for a null location and for one that belongs to no molecule, so callers have to
// expect null even after a successful pick. The copy is noted like a pick, which lets the next
// change forget it if no dimension took it in.
ZVLocation* CopyOf(ZVLocation* loc) {
    if (!loc || !loc->molecule()) return nullptr;
    const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
    return Noted(copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front()));
}

// The point a dimension measures now: its location's (marker style 3), or the stored one in the
// world (style 1) when it has no location.
struct Marked {
    ZVCoord point;
    int style = 1;
};

// A location's point is used as it comes, while the stored point is in the owner's own space and
// has to be taken to the world first. A location that is there but cannot give a valid point is
// treated like a missing one.
Marked MarkOf(const ZVEntity& owner, ZVLocation* location, const ZVCoord& stored) {
    Marked m;
    if (location && location->GetCoord(m.point) == ZVLocation::Valid) {
        m.style = 3;
        return m;
    }
    // Replaces whatever the failed GetCoord may have left in the point; the style is still 1 here.
    m.point = stored;
    owner.ToWorld(m.point);
    return m;
}

// One dimension's change as one undo step, recorded when the recorder runs.
class Change {
public:
    Change(ZVDBController& controller, ZVPartDoc& doc) : controller_(controller), doc_(doc) {}

    // `apply` returns 0 when it changed the dimension.
    template <class Apply>
    bool Run(const ZVEntity& dim, unsigned index, const char* handle, const std::string& extra, Apply apply) {
        // Read before the change, so that the record names the dimension without asking it again
        // afterwards.
        const unsigned long id = dim.GetID();
        bool done = false;
        {
            // The block closes this step before the unused locations are forgotten and the record
            // is written. Its state is noted only when `apply` returned 0.
            zv_experiment step(&doc_);
            done = apply() == 0;
            if (done) step.note_state();
        }
        if (!done) return false;
        // Placed before NoteState so that the forgotten locations fall into the same undo step as
        // the change. A refused change has returned by now, and its locations stay listed.
        if (Picks()) Picks()->Forget();
        // For dimension 57 and its second position this writes "DIMREATTACH 57, 1, locAttach".
        // `extra` has to bring its own leading comma, because nothing is put between it and the
        // handle.
        if (controller_.Recording())
            (void)ZVWinApp::MacroWrite("DIMREATTACH " + std::to_string(id) + ", " + std::to_string(index) +
                                       ", " + handle + extra + "\n\n");
        controller_.NoteState();
        return true;
    }

private:
    ZVDBController& controller_;
    ZVPartDoc& doc_;
};

// A position on an entity for location `index` of `dim`, with the marker at what it uses now:
// 0 with the location changed, 11 when the user gave none, else the ending event.
template <class Set>
Events AskPosition(ZVDBController& controller, ZVPartDoc& doc, ZVEntity& dim, unsigned index,
                   const Marked& mark, Set set) {
    const ZVTempMarker marker(&doc, mark.point, mark.style);
    for (;;) {
        g_ptr<ZVLocation> loc(kPtrOwning);
        const Events r = doc.GetPosAssociated(Text(R::kPositionPrompt).c_str(), loc, false, kLocationName);
        (void)Noted(loc.get());
        // Back-up goes out unchanged as well; the caller decides whether it means the previous
        // position or the previous dimension.
        if (Ending(r)) return r;
        if (r != EvNone || !loc.get()) return static_cast<Events>(11);
        // The tracked pointer can show after the change that the dimension is gone, which the
        // plain reference cannot.
        const zv_ptr<ZVEntity> held(&dim, kPtrStandard);
        // The dimension is given a copy, made inside the step, and the picked location itself
        // stays on the list to be forgotten. Run's result is dropped, so a position that the
        // dimension refuses counts as done and the walk goes on.
        Change change(controller, doc);
        (void)change.Run(dim, index, kLocationName, "", [&] { return set(CopyOf(loc.get())); });
        if (!held.get()) return static_cast<Events>(11);
        return EvNone;
    }
}

// An entity of one mask type for `dim`: the picked entity, null when the user gave none; `r` the
// result.
zv_ptr<ZVEntity> AskEntity(ZVPartDoc& doc, ZVMaskTypes kind, unsigned prompt, const Marked& mark, Events& r,
                           ZVDrawInst** instance = nullptr) {
    // Marker and mask live until the return, so neither is in force any more when the caller
    // changes the dimension.
    const ZVTempMarker marker(&doc, mark.point, mark.style);
    ZVSystemMask mask;
    (void)mask.SetEntitiesQuietly({kind});
    zv_ptr<ZVEntity> picked;
    ZVDrawInst* inst = nullptr;
    const std::string menu = Text(R::kEntityMenu);
    r = doc.GetOneEntity(Text(prompt).c_str(), picked, inst, 2, nullptr, nullptr, nullptr, nullptr,
                         kEntityName, nullptr, nullptr, nullptr, menu.c_str(), kPickButtons);
    // Keeps a caller from using an entity left over from a pick that did not end normally. The
    // instance is handed out whatever the result was.
    if (r != EvNone) picked = zv_ptr<ZVEntity>();
    if (instance) *instance = inst;
    return picked;
}

// One dimension of the selection by its class. `backingUp`: reached by backing up from the next.
// 0 done, 11 passed over or unchanged, 13 back up, 14-17 ending events; `handled` false for a
// dimension the command passes over.
Events Reattach(ZVDBController& controller, ZVPartDoc& doc, ZVEntity& entity, bool backingUp, bool& handled) {
    handled = true;
    // The exact class is compared, so an object of a derived class matches no branch and is passed
    // over. The static_casts below depend on this test.
    const std::type_info& kind = typeid(entity);
    if (kind == typeid(ZVBaseLinearDim)) {
        auto& dim = static_cast<ZVBaseLinearDim&>(entity);
        return AskPosition(controller, doc, dim, 0, MarkOf(dim, dim.GetLocation(), dim.GetCoord()),
                           [&dim](ZVLocation* loc) { return dim.SetLocation(loc); });
    }
    if (kind == typeid(ZVCoordinateDim)) {
        auto& dim = static_cast<ZVCoordinateDim&>(entity);
        return AskPosition(controller, doc, dim, 0,
                           MarkOf(dim, dim.GetDimensionLoc(), dim.GetDimensionCoord()),
                           [&dim](ZVLocation* loc) { return dim.SetDimensionLoc(loc); });
    }
    if (kind == typeid(ZVLinearDim))
        return R::ReattachLinearDim(controller, backingUp, static_cast<ZVLinearDim&>(entity));
    if (kind == typeid(ZVAngularDim))
        return R::ReattachAngularDim(controller, static_cast<ZVAngularDim&>(entity));
    if (kind == typeid(ZVCircularDim)) {
        auto& dim = static_cast<ZVCircularDim&>(entity);
        const zv_ptr<ZVEntity> held(&dim, kPtrStandard);
        for (;;) {
            // Without an arc the marker stands at the world origin. The centre is read again in
            // each round, after a refused pick too.
            ZVCoord centre(0, 0, 0);
            if (const ZVArc* arc = dim.GetArc().get()) centre = arc->GetWorldCenter();
            Events r = EvNone;
            const zv_ptr<ZVEntity> picked = AskEntity(doc, ZVMask_Arc, R::kArcPrompt, Marked{centre, 3}, r);
            if (Ending(r)) return r;
            if (r != EvNone || !picked.get()) return static_cast<Events>(11);
            auto* arc = dynamic_cast<ZVArc*>(picked.get());
            // A class derived from ZVArc is refused as well, since only the exact type is
            // accepted.
            if (!arc || typeid(*arc) != typeid(ZVArc)) {
                WrongKind(__LINE__);
                continue;  // the same dimension again
            }
            // The prompt ran in between, so the dimension is checked again before it is touched.
            if (!held.get()) return static_cast<Events>(11);
            Change change(controller, doc);
            (void)change.Run(dim, 0, kEntityName, "", [&] {
                // SetArc's outcome is not asked, so Run takes this change as made and always
                // records it.
                dim.SetArc(zv_ptr<ZVArc>(arc, kPtrStandard));
                return 0;
            });
            return EvNone;
        }
    }
    if (kind == typeid(ZVChamferDim)) {
        auto& dim = static_cast<ZVChamferDim&>(entity);
        const zv_ptr<ZVEntity> held(&dim, kPtrStandard);
        // No location is passed, so the marker gets style 1 at the start of the reference line,
        // taken to the world.
        const Marked mark = MarkOf(dim, nullptr, dim.GetRefLine().GetStart());
        Events r = EvNone;
        const zv_ptr<ZVEntity> picked = AskEntity(doc, ZVMask_Line, R::kChamferPrompt, mark, r);
        if (Ending(r)) return r;
        if (r != EvNone || !picked.get()) return static_cast<Events>(11);
        auto* line = dynamic_cast<ZVLine*>(picked.get());
        if (!line || typeid(*line) != typeid(ZVLine)) {
            WrongKind(__LINE__);
            return static_cast<Events>(11);  // on with the next dimension
        }
        if (!held.get()) return static_cast<Events>(11);
        Change change(controller, doc);
        (void)change.Run(dim, 0, kEntityName, "",
                         [&] { return dim.SetChamferLine(zv_ptr<ZVLine>(line, kPtrStandard)); });
        return EvNone;
    }
    // Reached only when no class matched. The walk then ignores the 11 and skips on in its
    // direction of travel.
    handled = false;
    return static_cast<Events>(11);
}

}  // namespace

int ZVReattachCommand::s_axisMethod = 0;

void ZVReattachCommand::Install() {
    ZVDBController::ProvideCommands(kReattach, kReattach,
                                    [](ZVDBController& c, unsigned) { (void)OnReattachDimensions(c); });
}

void ZVReattachCommand::Uninstall() {
    ZVDBController::WithdrawCommands(kReattach, kReattach);
}

bool ZVReattachCommand::OnReattachDimensions(ZVDBController& controller) {
    return controller.Run(
        kReattach, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller] {
            ZVPartDoc* doc = controller.GetPartDoc();
            ZVMainFrameCore* frame = ZVMainFrameCore::Get();
            if (!doc || !frame) return;
            // Declared before `listed`, and therefore destroyed after it: Picks() has its earlier
            // value back before this list goes away, on every way out of the command.
            ZVUnusedLocations picks;
            struct Listed {
                // Filled when `listed` is constructed, so it holds the value from before the
                // assignment below. A command started inside another one thus gives the outer list
                // back.
                ZVUnusedLocations* saved = Picks();
                ~Listed() { Picks() = saved; }
            } listed;
            Picks() = &picks;
            for (;;) {
                // Built anew for each selection. The entries are tracked pointers, because a
                // dimension can disappear while others are being changed. An empty selection skips
                // the walk and leads straight back to the selection prompt.
                std::vector<zv_ptr<ZVEntity>> dims;
                {
                    // The inner block ends the dimension mask before the walk starts, where the
                    // prompts for arcs and lines set masks of their own.
                    ZVSystemMask mask;
                    (void)mask.SetEntitiesQuietly({kDimensionKinds});
                    zv_ptr_set<ZVEntity> chosen;
                    const Events r = doc->GenSel(Text(kSelectPrompt).c_str(), chosen, 2);
                    if (r == EvBackup || r == EvCancel) return;
                    // Events that end the command by starting something else are handed to the
                    // frame, while back-up and cancel above simply return.
                    if (ZVCommandChain::Ends(r)) {
                        ZVCommandChain::Leave(*frame, kReattach, r);
                        return;
                    }
                    if (r != EvNone) return;
                    for (auto it = chosen.begin(); it.valid(); ++it)
                        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost())
                            dims.emplace_back(e, kPtrStandard);
                }
                // The walk: forward after each dimension, back on back-up; a member passed over is
                // skipped in the direction of travel.
                std::ptrdiff_t i = 0;
                bool backing = false;
                // Running off either end leads to a new selection: i = -1 after back-up at the
                // first dimension, or i = size after the last one.
                while (i >= 0 && i < static_cast<std::ptrdiff_t>(dims.size())) {
                    ZVEntity* entity = dims[static_cast<std::size_t>(i)].get();
                    bool handled = false;
                    Events r = static_cast<Events>(11);
                    // An entry that has gone or become a ghost since the selection leaves
                    // `handled` false and is skipped like an unsupported class.
                    if (entity && !entity->is_ghost()) {
                        // Lives as long as this dimension's prompts, so only the dimension being
                        // asked about is shown.
                        ZVSelectionSet shown(true, false, 66);
                        shown.Select(entity, true);
                        r = Reattach(controller, *doc, *entity, backing, handled);
                    }
                    // With three dimensions of which the second is unsupported, going forward
                    // leads from 0 over 1 to 2, and back-up at 2 leads over 1 to 0. Always
                    // stepping forward here would send the user back to 2 again.
                    if (!handled) {
                        i += backing ? -1 : 1;
                        continue;
                    }
                    if (r == EvBackup) {
                        // Besides steering the skipping, this makes a linear dimension reached
                        // from behind start at its second position.
                        backing = true;
                        --i;
                        continue;
                    }
                    if (r == EvCancel) return;
                    if (ZVCommandChain::Ends(r)) {
                        ZVCommandChain::Leave(*frame, kReattach, r);
                        return;
                    }
                    // Both a finished and an unchanged dimension end the backward direction, so
                    // the next one starts at its first prompt.
                    backing = false;
                    ++i;
                }
            }
        });
}

namespace {

// A linear dimension measured on an arc: the arc, then the direction it is measured in (the
// dimension's own shown, a typed angle, or two positions along it). Back-up at the angle asks
// for the arc again, at the second position for the first, at the first for the angle.
Events ReattachOnArc(ZVDBController& controller, ZVPartDoc& doc, ZVLinearDim& dim) {
    // Tested at the top of each round and again before the change, since prompts run in between.
    const zv_ptr<ZVEntity> held(&dim, kPtrStandard);
    for (;;) {
        if (!held.get()) return static_cast<Events>(11);
        Events r = EvNone;
        ZVDrawInst* inst = nullptr;
        const zv_ptr<ZVEntity> picked = AskEntity(
            doc, ZVMask_Arc, R::kArcPrompt, MarkOf(dim, dim.GetLocation(0), dim.GetRefLine()[0]), r, &inst);
        // EvMenu11 leaves the dimension as it is and the walk goes on. Every other answer that
        // does not yield an exact ZVArc asks again, without a message.
        if (r == EvMenu11 || Ending(r)) return r;
        auto* arc = dynamic_cast<ZVArc*>(picked.get());
        if (r != EvNone || !arc || typeid(*arc) != typeid(ZVArc)) continue;
        const zv_ptr<ZVEntity> arcHeld(arc, kPtrStandard);
        // The plane the dimension lies in, where its angles are measured.
        ZVMatrix plane;
        // The dimension's matrix turned by its axis angle; a direction given by two positions is
        // measured against this plane.
        dim.GetNetMatrix(plane);
        plane.RotateLocal(0.0, 0.0, dim.GetAxisAngle());
        double angle = dim.GetPlaneAngle();
        double recorded = angle * ZVMath::RadToDeg;  // a typed angle is recorded as typed
        bool again = false;                          // back to the arc
        for (bool decided = false; !decided;) {
            // `angle` changes only once an answer is accepted, so after a refused input or back-up
            // from the positions the prompt shows the dimension's own angle again.
            double degrees = angle * ZVMath::RadToDeg;
            const std::string menu = Text(R::kAngleMenu);
            const Events a = ZVPrompts::GetInput(Text(R::kAnglePrompt).c_str(), degrees, "degAngle", 0x1FFF,
                                                 menu.c_str(), 0);
            // Must come before Ending, which would take back-up as a reason to leave the
            // dimension.
            if (a == EvBackup) {
                again = true;
                break;
            }
            if (Ending(a)) return a;
            if (a == EvNone) {
                if (!std::isfinite(degrees)) continue;  // asked again
                // A typed 450 is recorded as 450, while the dimension is given the normalized
                // angle in radians.
                angle = ZVMath::Normalize(degrees * ZVMath::DegToRad);
                recorded = degrees;
                decided = true;
            } else if (a == EvMenu1) {
                ZVCoord ends[2];
                int k = 0;
                while (k >= 0 && k < 2) {
                    const Events p =
                        doc.GetPos(Text(k == 0 ? R::kAxisFirstPrompt : R::kAxisSecondPrompt).c_str(),
                                   R::s_axisMethod, ends[k], k == 0 ? "AxisS" : "AxisE");
                    // From the second position this returns to the first; from the first, k
                    // becomes -1 and the loop ends.
                    if (p == EvBackup) {
                        --k;
                        continue;
                    }
                    if (Ending(p)) return p;
                    // An accepted position comes back as one of the events from EvMenu1 to
                    // EvMenu9; anything else asks for the same position again.
                    if (p < EvMenu1 || p > EvMenu9) continue;
                    // Two positions this close give no direction, so the second one is asked again
                    // and the first is kept.
                    if (k == 1 && ZVMath::Distance(ends[0], ends[1], nullptr) <= 1e-8) continue;
                    ++k;
                }
                if (k < 0) continue;  // the angle prompt again
                angle = ZVMath::Normalize(ZVMath::ComputeAxisAngle(ends[0], ends[1], plane));
                recorded = angle * ZVMath::RadToDeg;
                decided = true;
            } else {
                decided = true;  // the angle stays
            }
        }
        if (again) continue;
        if (!held.get() || !arcHeld.get()) return static_cast<Events>(11);
        Change change(controller, doc);
        // The arc's drawing instance (if any) comes with the pick, under its name and an "i".
        const std::string extra = ", " + zv::FormatShortest(recorded) + ", " + std::string(kEntityName) + "i";
        // Index 2 marks the attachment to an arc, beside 0 and 1 for the two positions. With 45
        // degrees dimension 57 records "DIMREATTACH 57, 2, entAttach, 45, entAttachi".
        const bool done = change.Run(dim, 2, kEntityName, extra, [&] {
            return dim.AttachToArc(zv_ptr<ZVArc>(arc, kPtrStandard), inst, angle);
        });
        return done ? EvNone : static_cast<Events>(11);
    }
}

}  // namespace

Events ZVReattachCommand::ReattachLinearDim(ZVDBController& controller, bool backingUp, ZVLinearDim& dim) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return static_cast<Events>(11);
    // Measured on an arc: across it or along a radius.
    if (dim.GetCreationStyle() == 1 || dim.GetCreationStyle() == 2)
        return ReattachOnArc(controller, *doc, dim);
    const zv_ptr<ZVEntity> held(&dim, kPtrStandard);
    // Positions one after the other; back-up at the second asks the first again.
    for (unsigned index = backingUp ? 1 : 0; index < 2;) {
        if (!held.get()) return static_cast<Events>(11);
        // Worked out again in each round, so back-up to the first position shows the point that
        // was just given there.
        const Marked mark =
            MarkOf(dim, dim.GetLocation(static_cast<int>(index)), dim.GetRefLine()[static_cast<int>(index)]);
        const Events r = AskPosition(controller, *doc, dim, index, mark,
                                     [&dim, index](ZVLocation* loc) { return dim.SetLocation(index, loc); });
        // Each position is already a change of its own. Back-up asks for the first one again but
        // does not undo it.
        if (r == EvBackup) {
            if (index == 0) return EvBackup;
            index = 0;
            continue;
        }
        if (Ending(r)) return r;
        // A position that was not given moves on as well and leaves that end as it was.
        ++index;
    }
    return EvNone;
}

Events ZVReattachCommand::ReattachAngularDim(ZVDBController& controller, ZVAngularDim& dim) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return static_cast<Events>(11);
    const zv_ptr<ZVEntity> held(&dim, kPtrStandard);
    // The four points the dimension uses now, in the world: its locations', else its lines' ends.
    Marked now[4];
    // Index i stands for end i % 2 of line i / 2, so 3 is the second end of the second line.
    // `locs` below has the same order.
    for (int i = 0; i < 4; ++i) now[i] = MarkOf(dim, dim.GetLocation(i), dim.GetRefLine(i / 2)[i % 2]);
    ZVStore& store = doc->GetGDoc();
    const std::string menu = Text(kMethodMenu);
    for (;;) {
        // The vertex form is offered first when both lines start at one point.
        const ZVCoord& a = dim.GetRefLine(0).GetStart();
        const ZVCoord& b = dim.GetRefLine(1).GetStart();
        // The tolerance is so small that in practice only starts with equal coordinates count as
        // one point.
        int method = ZVMath::Distance(a, b, nullptr) <= 4.440892098500626e-16 ? 2 : 1;
        const Events m =
            ZVPrompts::GetInput(Text(kMethodPrompt).c_str(), menu.c_str(), method, nullptr, 0x1FFF);
        if (m == 11 || Ending(m)) return m;
        if (m == EvMenu1 || m == EvMenu2) method = m;
        if (method != 1 && method != 2) continue;

        // Declared inside the loop, so choosing the method again starts with four empty places.
        // The dimension is not touched until all four are filled and the sector is picked.
        g_ptr<ZVLocation> locs[4];
        std::vector<std::string> handles;  // what each pick was recorded under (empty: not given)
        const auto note = [](ZVLocation* loc) { return Noted(loc); };
        bool any = false;
        if (method == 1) {
            for (int which = 0; which < 2; ++which) {
                const ZVTempMarker first(doc, now[2 * which].point, now[2 * which].style);
                const ZVTempMarker second(doc, now[2 * which + 1].point, now[2 * which + 1].style);
                ZVSystemMask mask;
                (void)mask.SetEntitiesQuietly({ZVMask_Line});
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                const std::string name = which == 0 ? "entAttach" : "entAttach2";
                const std::string entityMenu = Text(kEntityMenu);
                const Events r =
                    doc->GetOneEntity(Text(which == 0 ? kFirstLinePrompt : kSecondLinePrompt).c_str(), picked,
                                      inst, 2, nullptr, nullptr, nullptr, nullptr, name.c_str(), nullptr,
                                      nullptr, nullptr, entityMenu.c_str(), kPickButtons);
                // Leaves the whole dimension, back-up included; a first line that was already
                // picked is dropped with it.
                if (Ending(r)) return r;
                if (r != EvNone || !dynamic_cast<ZVLine*>(picked.get())) {
                    handles.emplace_back();  // that line stays
                    continue;
                }
                // One pick fills both ends of its line, each with a location of its own on the
                // same entity and instance.
                locs[2 * which] = note(store.create<ZVEndEntLoc>(picked, true, 1, inst, nullptr));
                locs[2 * which + 1] = note(store.create<ZVEndEntLoc>(picked, false, 1, inst, nullptr));
                handles.push_back(name);
                any = true;
            }
        } else {
            // Three prompts fill four places: the vertex goes to 0 and, as a second copy, to 2,
            // where both lines start; the sides go to 1 and 3.
            static constexpr int kIndex[3] = {0, 1, 3};
            static constexpr unsigned kPrompt[3] = {kVertexPrompt, kFirstSidePrompt, kSecondSidePrompt};
            static constexpr const char* kName[3] = {"locAttach", "locAttach1", "locAttach3"};
            for (int k = 0; k < 3; ++k) {
                const Marked& mark = now[kIndex[k]];
                const ZVTempMarker marker(doc, mark.point, mark.style);
                g_ptr<ZVLocation> loc;
                const Events r = doc->GetPosAssociated(Text(kPrompt[k]).c_str(), loc, false, kName[k]);
                note(loc.get());
                if (Ending(r)) return r;
                if (r != EvNone || !loc.get()) {
                    handles.emplace_back();
                    continue;
                }
                locs[kIndex[k]] = note(CopyOf(loc.get()));
                if (k == 0) locs[2] = note(CopyOf(loc.get()));
                handles.emplace_back(kName[k]);
                any = true;
            }
        }
        if (!any) return static_cast<Events>(11);
        if (!held.get()) return static_cast<Events>(11);
        // What was not given stays as it is: a copy of the location, or a fixed point at the line's end.
        for (int i = 0; i < 4; ++i) {
            if (locs[i].get()) continue;
            ZVLocation* current = dim.GetLocation(i);
            locs[i] =
                note(current ? CopyOf(current) : store.create<ZVLocation>(now[i].point, nullptr, nullptr));
        }
        // The sector pick receives the locations by reference and may exchange the ends of a line.
        // Comparing with these pointers afterwards shows whether it did.
        ZVLocation* const before[2] = {locs[0].get(), locs[2].get()};
        ZVCoord vertex;
        const Events q = ZVAngularDimCommands::PickAngularDimQuadrant(*doc, locs[0], locs[1], locs[2],
                                                                      locs[3], vertex, &dim, false);
        if (q == EvBackup) continue;  // the method again
        if (Ending(q)) return q;
        if (q != EvNone) return static_cast<Events>(11);
        const bool reversed[2] = {locs[0].get() != before[0], locs[2].get() != before[1]};
        // The first flag travels in the handle's place and the second opens `extra`. If only the
        // second line was given and the first runs reversed, dimension 57 records "DIMREATTACH 57,
        // 4, 1, 0, , entAttach2".
        std::string extra = std::string(", ") + (reversed[1] ? "1" : "0");
        for (const std::string& h : handles) extra += ", " + h;
        Change change(controller, *doc);
        const bool done = change.Run(dim, method == 1 ? 4 : 5, reversed[0] ? "1" : "0", extra, [&] {
            return dim.SetLocations(locs[0].get(), locs[1].get(), locs[2].get(), locs[3].get());
        });
        return done ? EvNone : static_cast<Events>(11);
    }
}
