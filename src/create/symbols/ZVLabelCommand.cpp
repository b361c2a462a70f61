/*
 * Runs the label command as prompt loops around one template label. The outer loop opens the note
 * editor and records the text; an inner loop takes the first leader and the text position and
 * makes a label from the template; a last loop adds leaders to that label. Each placing and each
 * further leader has its own experiment, noted only on success. The recorded lines use the
 * prompts' names "loc" and "hTextLoc" and the variable $LabelText, which therefore has to be
 * written before the LABEL line.
 */
#include "create/symbols/ZVLabelCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTextAnim.h"
#include "create/symbols/ZVNoteCommands.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"

#include <memory>
#include <string>

// Shared by the leader, text and further-leader prompts; OnLabel passes it through
// ResetPositionMethod at each start.
int ZVLabelCommand::s_method = 0;

namespace {

using zv_create::Command;
using L = ZVLabelCommand;

void Dispatch(ZVDBController& controller, unsigned) {
    (void)L::OnLabel(controller);
}

}  // namespace

void ZVLabelCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVLabelCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

bool ZVLabelCommand::OnLabel(ZVDBController& controller) {
    return zv_create::Run(controller, kId, [](Command& cmd) {
        zv_create::ResetPositionMethod(s_method);
        ZVPartDoc& doc = cmd.doc;
        const std::string leaderPrompt = Command::Text(kLeaderPrompt), textPrompt = Command::Text(kTextPrompt),
                          morePrompt = Command::Text(kMorePrompt);
        ZVNoteAttrib attrib;
        doc.HandleNoteAttrib(attrib, nullptr, true);
        // Cleared after HandleNoteAttrib, so that a value filled in by that call does not reach
        // the template.
        attrib.fileNote = false;
        // The template the editor works on lives for the whole command, so that backing up to the
        // editor offers the text written before.
        const auto templ = std::make_unique<ZVLabel>(attrib, 0, ZVMatrix(), "", ZVWitness(), g_array<ZVLeader>(),
                                                     nullptr);
        const auto leave = [&](Events r) { ZVCommandChain::Leave(cmd.frame, kId, r); };
        for (;;) {
            // 1. The text.
            ZVLevel* chosenLevel = nullptr;
            const ZVNoteCommands::EditorRunner& editor = ZVNoteCommands::Editor();
            // Without an editor, or when it answers false, the command simply returns; Leave is
            // called only for the ending events of the prompts.
            if (!editor || !editor(doc, *templ, chosenLevel)) return;
            cmd.Write("\n// The text for the Label\nSTRING $LabelText\n$LabelText = \"" +
                      EscapeMacroString(static_cast<std::string>(templ->GetText())) + "\"\n");
            // 2 and 3. The first leader and the text position; back-up from the text position
            // drops the label made for them and asks for the leader again.
            ZVLabel* label = nullptr;
            ZVDrawInst* tagged = nullptr;
            for (;;) {
                // Made anew on each turn: a turn that ends in continue leaves its experiment
                // un-noted, and the next one starts with a fresh copy of the template.
                zv_experiment change(&doc);
                g_ptr<ZVLocation> tip;
                Events r = zv_create::PositionAnswer(doc.GetPos(leaderPrompt.c_str(), s_method, tip, "loc"));
                // label is still null here, so the check after the loop leads back to the editor.
                if (r == EvBackup) break;
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r > 9 || !tip.get()) continue;
                ZVCoord point;
                (void)tip->GetCoord(point);
                ZVDrawInst* leaderInst = tip->GetDrawInst();
                // The document receives a copy, and the template keeps its text and attributes for
                // the next label.
                auto* made = static_cast<ZVLabel*>(doc.GetGDoc().adopt(std::make_unique<ZVLabel>(*templ)));
                const zv_ptr<ZVEntity> held(zv_ptr_base(made, 6));
                ZVMatrix m;
                // With no active construction plane the identity matrix is used; either way its
                // origin then moves to the leader point.
                if (doc.GetActiveCPlaneMatrix(m) != 0) m = ZVMatrix();
                m.TranslateTo(point);
                (void)made->SetNetMatrix(m, true);
                // Makes the picked point the label's first leader location, whatever the copy
                // brought along.
                made->ClearLeaders();
                made->AppendLocation(tip.get());
                made->BuildLeaders();
                ZVEntity& entity = *made;
                ZVEntityAttrib own;
                entity.GetAttrib(own);
                // HandleAttrib changes own, so the values the label had are kept in a separate
                // copy for it to consult.
                const ZVEntityAttrib given = own;
                doc.HandleAttrib(own, &given, true);
                entity.SetAttrib(own);
                made->OnUpdate();

                ZVTextAnim anim(made, 0, false, true);
                g_ptr<ZVLocation> text;
                r = zv_create::PositionAnswer(
                    doc.GetPos(textPrompt.c_str(), s_method, text, "hTextLoc", &anim));
                anim.SetData(nullptr, 0);
                if (r == EvBackup) continue;
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r > 9 || !text.get()) continue;
                // The label may have gone while the text prompt was running. The user is told, and
                // the editor opens again.
                if (!held.get()) {
                    Command::Message(kNotMade, ZVMB::IconError);
                    break;
                }
                // Taken before the label takes the location over.
                ZVDrawInst* textInst = text->GetDrawInst();
                (void)made->SetBaseLoc(text.get());
                ZVPartView* view = ZVDBController::GetActiveChildView();
                made->SetDispView(view ? view->GetDispView() : nullptr);
                // The text's instance goes before the leader's. With neither, tagged stays null
                // and the label goes on a level, the editor's choice before the active one; with
                // no level the command ends before any state is noted.
                if (textInst) {
                    tagged = textInst;
                } else if (leaderInst) {
                    tagged = leaderInst;
                }
                if (tagged) {
                    tagged->Tag(made);
                } else {
                    ZVLevel* level = chosenLevel ? chosenLevel : cmd.Level();
                    if (!level) return;
                    level->add_entity(made);
                }
                change.note_state();
                cmd.Write(
                    "CLEAR hLabel\nHENTITY hLabel\nLABEL $LabelText, , , , , , hTextLoc\nLASTENT hLabel\n"
                    "ADDLABELLDR hLabel, , , , , loc\n\n");
                cmd.NoteState();
                // Set only after everything has succeeded; it is the sign that the further leaders
                // can be asked for.
                label = made;
                break;
            }
            if (!label) continue;
            // 4. Further leaders, until accept or back-up.
            const zv_ptr<ZVEntity> placed(zv_ptr_base(label, 6));
            for (;;) {
                zv_experiment change(&doc);
                g_ptr<ZVLocation> tip;
                const Events r = zv_create::PositionAnswer(doc.GetPos(morePrompt.c_str(), s_method, tip, "loc",
                                                                      nullptr, 0, nullptr, 0, nullptr, kMoreMenu));
                // Both answers close the series, and the outer loop then opens the editor for the
                // next label.
                if (r == EvBackup || r == 11) break;
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r > 9 || !tip.get() || !placed.get()) continue;
                ZVDrawInst* tipInst = tip->GetDrawInst();
                label->AppendLocation(tip.get());
                label->BuildLeaders();
                // A label placed on a level is tagged to the instance of the first further leader
                // that lies in one. Once it is tagged, later leaders do not change that.
                if (!tagged && tipInst) {
                    tagged = tipInst;
                    tagged->Tag(label);
                }
                change.note_state();
                cmd.Write("ADDLABELLDR hLabel, , , , , loc\n\n");
                cmd.NoteState();
            }
        }
    });
}
