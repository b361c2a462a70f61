/*
 * Adds planes through two interactive commands: one places a plane at a position, oriented by a
 * picked line, vector or plane, the other sets a normal and a distance from the origin. Each is a
 * loop over a command chain, where an accepted answer moves to the next step and a finished or
 * refused build returns to the first. The position command tries an associative plane when its id
 * asks for one and otherwise makes a plain plane. The offset command keeps its normal and menu
 * choice in static state, so they carry over to the next run. An undo state is noted only after a
 * plane has been added.
 */
#include "create/geometry/ZVPlaneOffsetCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVPlaneEntPt.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <string>

int ZVPlaneOffsetCommands::s_method = 0;
// Has no length until an axis is chosen or a normal is accepted, so the builder tests the length
// before using it.
double ZVPlaneOffsetCommands::s_normal[3] = {0, 0, 0};
int ZVPlaneOffsetCommands::s_choice = 1;

namespace {

using zv_create::Command;
using P = ZVPlaneOffsetCommands;

constexpr unsigned long kValueMask = 0x1FFF;

void EntityDispatch(ZVDBController& controller, unsigned id) {
    (void)P::OnPlaneEntityPosition(controller, id);
}
void OffsetDispatch(ZVDBController& controller, unsigned id) {
    (void)P::OnPlaneOffset(controller, id);
}

// Gives 1.0 if the read fails or the stored value is not finite, so a plane always gets a finite
// display size.
double DisplaySize(const ZVPartDoc& doc) {
    double size = 1.0;
    if (doc.Get(117, size, true) != 0 || !std::isfinite(size)) size = 1.0;
    return size;
}

}  // namespace

void ZVPlaneOffsetCommands::Install() {
    zv_create::Provide({kEntityPosition, kEntityPositionPlain}, &EntityDispatch);
    zv_create::Provide({kOffset}, &OffsetDispatch);
}

void ZVPlaneOffsetCommands::Uninstall() {
    zv_create::Withdraw({kEntityPosition, kEntityPositionPlain, kOffset});
}

// Alternates between an entity pick and a position. Each location returned by the prompt has to be
// either taken over by a plane or released before the loop goes on, on every path.
bool ZVPlaneOffsetCommands::OnPlaneEntityPosition(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_method;
        zv_create::ResetPositionMethod(method);
        const bool associative = cmd.id == kEntityPosition;
        zv_ptr<ZVEntity> entity;
        ZVDrawInst* inst = nullptr;
        bool atStart = true;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                ZVSystemMask mask;
                (void)mask.AddEntity(ZVMask_Line);
                (void)mask.AddEntity(ZVMask_Vector);
                (void)mask.AddEntity(ZVMask_Plane);
                int segment = 1;
                double t = 0.0;
                // A result of 2 means the pick was accepted. Only then is there an entity whose
                // nearer end can be worked out; atStart is used later by both kinds of build.
                if (chain.Take(cmd.doc.GetOneEntity(Command::Text(kEntityPrompt).c_str(), entity, inst, 2,
                                                    &segment, &t)) == 2) {
                    double end = 0.0;
                    ZVMathEntity::NearestEndPoint(entity.get(), inst, segment, t, end, atStart);
                }
                continue;
            }
            g_ptr<ZVLocation> loc;
            const Events r = cmd.doc.GetPos(Command::Text(kPositionPrompt).c_str(), method, loc);
            if (r == EvBackup || ZVCommandChain::Ends(r)) {
                // The prompt may have made a location before the user backed out. One without a
                // parent belongs to nothing and is released; one with a parent is left alone.
                if (ZVLocation* made = loc.get(); made && !made->Parent()) g_forget(made);
                chain.Take(r);
                continue;
            }
            // Set before building, so that success and failure alike lead back to the entity pick.
            chain.GoTo(1);
            ZVLevel* level = cmd.Level();
            ZVEntityAttrib attrib;
            cmd.doc.HandleAttrib(attrib, nullptr, true);
            const double size = DisplaySize(cmd.doc);
            ZVStore& store = cmd.doc.GetGDoc();
            ZVPlane* made = nullptr;
            if (level && associative && loc.get()) {
                ZVPlaneEntPt* a = nullptr;
                if (ZVPlaneEntPt::Create(store, nullptr, attrib, entity, atStart, loc.get(), size, a) == 0)
                    made = a;
            }
            if (level && !made) {
                // A failed generation builds nothing (it would otherwise give the world XY plane).
                ZVMatrix m;
                // The missing location is tested first, because GeneratePlane is given the
                // pointer.
                if (!loc.get() || ZVPlane::GeneratePlane(entity, atStart, loc.get(), m) != 0)
                    Command::Message(kNoPlane, ZVMB::OK);
                else
                    made = store.create<ZVPlane>(nullptr, attrib, m, size);
            }
            // Comes after both builds, since each of them reads the location. One that has a
            // parent by now is kept; one that served only to compute a plain plane is released.
            if (ZVLocation* l = loc.get(); l && !l->Parent()) g_forget(l);
            // A plane is made only if there is a level, so the level needs no test of its own
            // after this line.
            if (!made) continue;
            level->add_entity(made);
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Step 1 chooses an axis or key-in from a menu, step 2 reads a keyed-in normal, and step 3 reads
// the distance and builds. Step 2 is visited only for menu answer 1.
bool ZVPlaneOffsetCommands::OnPlaneOffset(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        double offset = 0.0;
        const ZVDefaultDouble offsetDefault("PlaneOffset", offset);
        if (!std::isfinite(offset)) offset = 0.0;
        // The field texts: the first four letters of 10010 name x, y, z and the offset.
        std::string letters = Command::Text(kAxisLetters);
        // Pads a shorter text with blanks and cuts a longer one, so that indexes 0 to 3 below
        // exist whatever the catalog holds.
        letters.resize(4, ' ');
        const std::string labels[3] = {std::string(1, letters[0]) + " = ", std::string(1, letters[1]) + " = ",
                                       std::string(1, letters[2]) + " = "};
        const std::string keyIn = Command::Text(kKeyInPrompt);
        const std::string offsetPrompt = keyIn + " " + letters[3];
        int lastMenu = 0;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                const Events r =
                    ZVPrompts::GetInput(Command::Text(kNormalPrompt).c_str(),
                                        Command::Text(kNormalMenu).c_str(), s_choice, nullptr, kValueMask);
                if (r == EvBackup || ZVCommandChain::Ends(r)) {
                    chain.Take(r);
                    continue;
                }
                // Remembered because step 3 has to know whether a backup leads to the key-in or to
                // the menu. Answers 2, 3 and 4 set the Z, Y and X axis; any other keeps the stored
                // normal, which for answer 1 is what the key-in starts from.
                lastMenu = r;
                if (r == 2) s_normal[0] = 0, s_normal[1] = 0, s_normal[2] = 1;
                if (r == 3) s_normal[0] = 0, s_normal[1] = 1, s_normal[2] = 0;
                if (r == 4) s_normal[0] = 1, s_normal[1] = 0, s_normal[2] = 0;
                chain.GoTo(r == 1 ? 2 : 3);
                continue;
            }
            if (step == 2) {
                if (lastMenu != 1) {
                    chain.GoTo(chain.Last() == EvBackup ? 1 : 3);
                    continue;
                }
                // Edited as a copy, so backing out of the prompt or typing a refused normal leaves
                // the stored one unchanged.
                ZVCoord n(s_normal[0], s_normal[1], s_normal[2]);
                const Events r = ZVPrompts::GetInput(keyIn.c_str(), labels[0].c_str(), labels[1].c_str(),
                                                     labels[2].c_str(), n, nullptr, kValueMask, nullptr, 1);
                // A normal of no length gives no plane: asked again.
                if (r == EvNone && !(n.Magnitude() >= zv_create::kMinLength)) {
                    Command::Message(kNoPlane, ZVMB::OK);
                    continue;
                }
                if (chain.Take(r) == 3) s_normal[0] = n.x(), s_normal[1] = n.y(), s_normal[2] = n.z();
                continue;
            }
            // Also a copy: the offset changes only once the answer has been accepted.
            double typed = offset;
            const Events r =
                ZVPrompts::GetInput(offsetPrompt.c_str(), typed, nullptr, kValueMask, nullptr, 1);
            if (r == EvBackup) {
                // Backing up is done with GoTo, because the chain's previous step would be the
                // key-in even when an axis came from the menu.
                chain.GoTo(lastMenu == 1 ? 2 : 1);
                continue;
            }
            if (chain.Take(r) != 4) continue;
            offset = typed;
            chain.GoTo(1);
            const ZVCoord n(s_normal[0], s_normal[1], s_normal[2]);
            // Tested again because a menu answer outside 1 to 4 can lead here with the normal
            // still at its starting zeros. Written as a negated comparison, it refuses NaN as
            // well.
            if (!(n.Magnitude() >= zv_create::kMinLength)) {
                Command::Message(kNoPlane, ZVMB::OK);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            ZVEntityAttrib attrib;
            cmd.doc.HandleAttrib(attrib, nullptr, true);
            // The normal and the distance define the plane directly, with no matrix. Menu answer 2
            // with an offset of 5 gives the plane z = 5.
            level->add_entity(
                cmd.doc.GetGDoc().create<ZVPlane>(nullptr, attrib, n, offset, DisplaySize(cmd.doc)));
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
