/*
 * Makes one chamfer dimension per pass of a loop: pick a line, build the dimension at its
 * midpoint, drag it and place its text. The dimension exists before the text prompt because the
 * animation works on the entity itself, so the undo step is opened first and its state noted only
 * after a successful placing. The macro is written in two parts around that prompt, since the
 * prompt refers to loc1 by name. Backing up from the text returns to the line pick, and backing up
 * from the line ends the command.
 */
#include "create/dimensions/ZVChamferDimCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDimAnim.h"
#include "app/commands/ZVMask.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVDimAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>

int ZVChamferDimCommands::s_textMethod = 0;

namespace {

using zv_create::Command;
using C = ZVChamferDimCommands;

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVChamferDimCommands::OnChamferDimension(controller, id);
}

}  // namespace

void ZVChamferDimCommands::Install() {
    zv_create::Provide({kTypeZero, kTypeOne}, &Dispatch);
}

void ZVChamferDimCommands::Uninstall() {
    zv_create::Withdraw({kTypeZero, kTypeOne});
}

bool ZVChamferDimCommands::OnChamferDimension(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        zv_create::ResetPositionMethod(s_textMethod);
        ZVPartDoc& doc = cmd.doc;
        const unsigned char type = id == kTypeZero ? 0 : 1;
        const ZVDatabase* db = doc.GetDatabase();
        // Without a database the dimension gets units 0 and a scale of 1.0.
        const unsigned char units = db ? db->GetUnits() : 0;
        const double scale = db ? db->GetUnitScale() : 1.0;
        const std::string linePrompt = Command::Text(kLinePrompt), textPrompt = Command::Text(kTextPrompt);
        for (;;) {
            // 1. The chamfer's line.
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            Events r;
            {
                // The braces confine the line mask to this pick, so it is gone before the text
                // prompt.
                ZVSystemMask lines;
                (void)lines.AddEntity(ZVMask_Line);
                r = doc.GetOneEntity(linePrompt.c_str(), picked, inst, 2, nullptr, nullptr, nullptr, nullptr,
                                     "Chamfer");
            }
            if (r == EvBackup) return;
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(cmd.frame, id, r);
                return;
            }
            if (r != 0) continue;
            auto* line = dynamic_cast<ZVLine*>(picked.get());
            // The cast is checked in spite of the mask, because the dimension is built on a
            // ZVLine; anything else gives a message and a new pick.
            if (!line) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kWrongKind,
                                                 {"ChamferDimension", 91});
                continue;
            }

            // 2. Build, drag and place.
            ZVLevel* level = doc.GetActiveLevel(true, true);
            std::string prefix, suffix;
            (void)doc.Get(36, prefix, true);
            (void)doc.Get(37, suffix, true);
            ZVDimAttrib attrib;
            doc.HandleDimAttrib(attrib, nullptr, true, true);
            int value = 0;
            // The midpoint's depth is kept only when the setting can be read, equals 1 and the
            // document is not in layout mode.
            const bool threeD = doc.Get(0, value, true) == 0 && value == 1 && !doc.InLayoutMode();
            ZVCoord mid = (line->GetWorldStart() + line->GetWorldEnd()) * 0.5;
            ZVCoord inPlane = mid;
            doc.WorldToCPlane(inPlane);
            // For a line from (0,0,2) to (4,0,4) with the construction plane on world XY, the
            // midpoint is (2,0,3). In 3D mode the depth is 3 and the midpoint stays; otherwise its
            // z is dropped, giving (2,0,0) and depth 0.
            const double depth = threeD ? inPlane.z() : 0.0;
            if (!threeD) {
                inPlane.z(0.0);
                mid = inPlane;
                doc.CPlaneToWorld(mid);
            }
            ZVMatrix m;
            if (doc.GetActiveCPlaneMatrix(m) != 0) m = ZVMatrix();
            // Shifts the plane along its own normal, so that the dimension lies at the midpoint's
            // depth; a depth of 0 leaves it in the construction plane.
            m.TranslateLocal(0.0, 0.0, depth);
            ZVPartView* view = ZVDBController::GetActiveChildView();
            ZVDispView* dispView = view ? view->GetDispView() : nullptr;
            // A pick without a drawing instance falls back on the line's own. If that is null too,
            // the dimension belongs to a level instead.
            if (!inst) inst = line->GetDrawInst();
            // The depth the text prompt records is read from "loc1": the midpoint it is taken at.
            cmd.Write("CLEAR loc1\nHLOCATION loc1\nLOCATION loc1, 0, " + zv_create::Short(mid.x()) + ", " +
                      zv_create::Short(mid.y()) + ", " + zv_create::Short(mid.z()) + "\n");
            zv_experiment change(&doc);
            auto* dim = doc.GetGDoc().create<ZVChamferDim>(inst, attrib, m, prefix.c_str(), suffix.c_str(),
                                                           nullptr, zv_ptr<ZVLine>(line, kPtrStandard), type,
                                                           units, scale, dispView);
            dim->Set3DConstMode(threeD);
            dim->Update(nullptr);
            // The dimension could go away while the prompt runs, so this pointer is tested before
            // dim is used again.
            const zv_ptr<ZVEntity> held(zv_ptr_base(dim, 6));
            ZVDimAnim anim(dim, ZVDimAnim::kRotate);
            anim.SetAnchor(mid, depth);
            // With an instance the dimension is attached here, before the prompt; without one it
            // joins the level only after it has been placed.
            if (inst) inst->Tag(dim);
            g_ptr<ZVLocation> text;
            r = zv_create::PositionAnswer(
                doc.GetPosDetail(textPrompt.c_str(), s_textMethod, text, "locText", "loc1", &anim));
            // Comes directly after the prompt so that the animation lets go of the dimension on
            // every path, the abandoned ones included.
            anim.SetData(nullptr);
            if (r == EvBackup) continue;
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(cmd.frame, id, r);
                return;
            }
            if (r > 9 || !text.get()) continue;
            if (!held.get()) {
                Command::Message(kNotMade, ZVMB::IconError);
                continue;
            }
            (void)dim->SetBaseLoc(text.get());
            if (!inst) {
                // The level matters only without an instance, so its absence is reported here and
                // not before the pick. The pass then ends with no state noted and no CHAMFDIM
                // written.
                if (!level) {
                    Command::Message(ZVDBController::kNoLevelMessage, ZVMB::IconError);
                    continue;
                }
                level->add_entity(dim);
            }
            change.note_state();
            // Chamfer and locText are the names given to the two prompts, so the statement replays
            // on the recorded pick and text position. The depth line follows because the text
            // prompt worked at the depth of loc1.
            cmd.Write("CHAMFDIM " + std::to_string(type) +
                      ", Chamfer, , , locText\n\n// Restore original depth\nSET DEPTH, dCPlaneDepth\n\n");
            cmd.NoteState();
        }
    });
}
