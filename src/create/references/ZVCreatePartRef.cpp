/*
 * Places references to one part as a small state machine. OnPlace asks for a file and a part and
 * hands the joined path to CreatePartReference, which opens the part and then runs one outer pass
 * per reference: step 1 shows the options sheet, 2 picks a plane, 3 a position, 4 a rotation
 * point, and 5 adds the reference to a level. Each pass builds a new reference inside its own
 * experiment, so leaving the pass early takes it back. The options, the plane and the step live
 * outside the loop and carry over to the next reference.
 */
#include "create/references/ZVCreatePartRef.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVPartRefAnim.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartPropertySets.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/references/ZVPartRefLoader.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVPlane.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

int ZVCreatePartRef::s_method = 0;

namespace {

using P = ZVCreatePartRef;
using zv_create::Command;

ZVCreatePartRef::SheetRunner& Sheet() {
    static ZVCreatePartRef::SheetRunner runner;
    return runner;
}

std::string& LastFile() {
    static std::string file;
    return file;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    if (id == P::kPlace) (void)P::OnPlace(controller);
}

// Lays the reference on the construction plane: on its plane entity when it is a user plane and
// the placement follows it, else on its axes turned by the fixed angle.
void OnCPlane(ZVPartDoc& doc, ZVPartRef& ref, const ZVPartRefPlacement& options, double angle) {
    ZVCPlane* cplane = doc.GetActiveCPlane();
    if (options.assocOrient && cplane && cplane->GetNumber() >= 9 && cplane->GetPlane()) {
        ref.SetPlane(cplane->GetPlane(), true);
        return;
    }
    ref.ClearPlane();
    // The rotation is zeroed before the axes go in and the fixed angle is set after them, so the
    // angle counts once, from the plane's own axes. If the matrix cannot be had, the reference
    // keeps the one it has and still gets the angle.
    ref.SetRotation(0);
    ZVMatrix axes;
    if (doc.GetActiveCPlaneMatrix(axes) == 0) (void)ref.SetNetMatrix(axes, true);
    ref.SetRotation(angle);
}

}  // namespace

// An empty runner is accepted: CreatePartReference then passes over the sheet and works with the
// default options.
void ZVCreatePartRef::SetSheetRunner(SheetRunner runner) {
    Sheet() = std::move(runner);
}

bool ZVCreatePartRef::HasSheetRunner() {
    return static_cast<bool>(Sheet());
}

void ZVCreatePartRef::Install() {
    zv_create::Provide({kPlace}, &Dispatch);
}

void ZVCreatePartRef::Uninstall() {
    zv_create::Withdraw({kPlace});
}

Events ZVCreatePartRef::CreatePartReference(ZVPartDoc& doc, const std::string& fullPartName) {
    zv_create::ResetPositionMethod(s_method);
    const std::string positionPrompt = Command::Text(kPositionPrompt);
    const std::string rotationPrompt = Command::Text(kRotationPrompt);
    std::string planePrompt = Command::Text(kPickThe);
    if (const auto at = planePrompt.find("%1"); at != std::string::npos)
        planePrompt.replace(at, 2, Command::Text(kPlaneName));

    std::string relative;
    (void)ZVPartRef::BuildRelativePath(doc.GetDesignFilePath(), fullPartName, relative);
    const auto [file, tail] = ZVPartRef::SplitPath(fullPartName);
    // OnPlace joins file and part with a single # character, and substr drops the first character
    // of the tail. An empty tail leaves the part name empty, which ends in the cannot-open message
    // below.
    const std::string partName = tail.empty() ? std::string() : tail.substr(1);

    ZVPartDoc* shown = nullptr;
    std::string why;
    if (ZVPartRefLoader* loader = ZVPartRefLoader::Get(); loader && !partName.empty())
        shown = loader->OpenPart(file, partName, doc, why);
    if (!shown) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kCannotOpen, {fullPartName});
        return static_cast<Events>(13);
    }
    std::string name = partName;
    if (const ZVDesignFileDoc* design = shown->GetParentDoc()) {
        std::vector<std::string> parts;
        (void)design->GetPartsList(parts);
        // A file with a single part lends its own name: for bolt.zvd#Part1 the references are
        // called bolt, while with two parts in the file they are called Part1.
        if (parts.size() == 1) name = std::filesystem::path(file).stem().string();
    }

    ZVPartRefPlacement options;
    ZVPlane* plane = nullptr;
    int step = 1;
    for (;;) {
        if (step == 1) {
            // Options and name go in by reference and outlive the pass, so a return to the sheet
            // finds the earlier choices.
            if (Sheet() && !Sheet()(*shown, fullPartName, relative, name, options)) return static_cast<Events>(13);
            step = 2;
        }
        // Brings the angle into the range from 0 to a full turn: -90 degrees gives -1.571 and then
        // 4.712, and 450 gives 1.571. A value that is not finite becomes 0.
        double angle = std::fmod(options.rotation * ZVMath::PI / 180.0, 2 * ZVMath::PI);
        if (!std::isfinite(angle)) angle = 0.0;
        if (angle < 0) angle += 2 * ZVMath::PI;
        // One placement: everything it made is undone unless it is added.
        zv_experiment change(&doc);
        auto* ref = doc.GetGDoc().create<ZVPartRef>(nullptr, options.attrib, ZVMatrix(), std::string(), name);
        if (options.relativePath && !relative.empty())
            ref->SetReferencedPart(relative, true);
        else
            ref->SetReferencedPart(fullPartName, false);
        // The overrides chosen: each one set is the reference's own, whatever the part shows.
        const ZVBasicAttrib& over = options.attrib.basic;
        if (over.colour != ZVBasicAttrib::kUnset) (void)ref->SetColor(over.colour);
        if (over.pen != ZVBasicAttrib::kUnset) (void)ref->SetPen(over.pen);
        if (over.style != ZVBasicAttrib::kUnset) (void)ref->SetStyle(over.style);
        if (over.width != ZVBasicAttrib::kUnset) (void)ref->SetWidth(over.width);
        (void)ref->QuietLoadRefPart();
        if (options.userProperties) {
            // Against the part's own set, so that only the values changed on the sheet are kept.
            std::map<std::string, std::string> baseline;
            if (ZVPartPropertySets::GetUserProperties(*shown, baseline).ok())
                ref->SetUserProperties(*options.userProperties, baseline);
        }
        if (options.standardProperties) {
            std::vector<std::string> baseline;
            std::string created, saved;
            if (ZVPartPropertySets::GetStandardProperties(*shown, baseline, created, saved).ok())
                ref->SetStandardProperties(*options.standardProperties, baseline);
        }
        if (!options.selectRotation) ref->SetRotation(angle);
        // Cleared for each reference, because a step that is passed over reads r to learn whether
        // it was reached by back-up or on the way forward. With selectPlane off, back-up at step 3
        // goes through step 2 straight to the sheet, while a forward pass goes on to step 3.
        Events r = static_cast<Events>(0);
        while (step >= 2 && step <= 5) {
            if (step == 2) {
                if (!options.selectPlane) {
                    step = r == EvBackup ? 1 : 3;
                    continue;
                }
                if (ZVWinApp::IsRecording()) (void)ZVWinApp::MacroWrite("MASKENTITY 27\n\n");
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                {
                    ZVSystemMask mask;
                    (void)mask.AddEntity(ZVMask_Plane);
                    r = doc.GetOneEntity(planePrompt.c_str(), picked, inst, 0);
                }
                if (r == EvBackup) {
                    step = 1;
                } else if (ZVCommandChain::Ends(r)) {
                    return r;
                } else if (r == 0 && (plane = dynamic_cast<ZVPlane*>(picked.get()))) {
                    step = 3;
                }
                continue;
            }
            if (step == 3) {
                // Each pass has a new reference, so the plane kept from an earlier pick has to be
                // put on it again here.
                if (plane) ref->SetPlane(plane, options.assocOrient);
                g_ptr<ZVLocation> loc;
                if (options.animatePlacement) {
                    ZVPartRefAnim anim(*ref, false, false, options.assocPlacement, !options.selectPlane,
                                       options.assocOrient, angle);
                    r = doc.GetPos(positionPrompt.c_str(), s_method, loc, nullptr, &anim);
                } else {
                    r = doc.GetPos(positionPrompt.c_str(), s_method, loc);
                }
                if (r == EvBackup) {
                    step = 2;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return r;
                if (!loc.get()) continue;
                // Done after the prompt, so the reference takes the construction plane that is
                // active once the position has been given.
                if (!options.selectPlane) OnCPlane(doc, *ref, options, angle);
                ref->SetPositionLoc(loc.get(), options.assocPlacement);
                r = static_cast<Events>(0);
                step = 4;
                continue;
            }
            if (step == 4) {
                if (!options.selectRotation) {
                    step = r == EvBackup ? 3 : 5;
                    continue;
                }
                g_ptr<ZVLocation> loc;
                if (options.animateRotation) {
                    ZVPartRefAnim anim(*ref, false, true, options.assocRotation, !options.selectPlane,
                                       options.assocOrient, angle);
                    r = doc.GetPos(rotationPrompt.c_str(), s_method, loc, nullptr, &anim);
                } else {
                    r = doc.GetPos(rotationPrompt.c_str(), s_method, loc);
                }
                if (r == EvBackup) {
                    step = 3;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return r;
                if (!loc.get()) continue;
                ref->SetRotationLoc(loc.get(), options.assocRotation);
                step = 5;
                continue;
            }
            // Step 5: a part cannot show itself in its own model.
            if ((shown == &doc || ref->GetPartRefDoc() == &doc) && !doc.InLayoutMode()) {
                Command::Message(kShowsItself, ZVMB::IconError);
                // Handled like a back-up, so the user can choose again at the last prompt that is
                // really shown: the rotation, or the position when the rotation is fixed.
                r = EvBackup;
                step = options.selectRotation ? 4 : 3;
                continue;
            }
            // A level chosen in the options wins over the active one. With neither, the call
            // returns 13 and the reference is undone.
            ZVLevel* level = options.level ? options.level : doc.GetActiveLevel(true);
            if (!level) return static_cast<Events>(13);
            level->add_entity(ref);
            // Comes after the reference is on its level, and keeps the experiment from undoing the
            // pass. The break leaves step at 5, so the test for step 1 below does not take this
            // for a return to the sheet.
            change.note_state();
            break;
        }
        if (step == 1) continue;  // back to the sheet: this placement is undone
        if (ZVMainFrameCore* frame = ZVMainFrameCore::Get())
            frame->NoteCommandState(doc);
        else
            doc.NoteState(true);
        step = 3;  // the next one, on the same plane
    }
}

std::string ZVCreatePartRef::AskPartName(ZVPartDoc& doc, const std::string& file) {
    ZVDesignFileDoc* design = doc.GetParentDoc();
    if (ZVDFDocTemplate* docs = design ? design->GetDocTemplate() : nullptr)
        return ZVDesignFileDoc::PromptForPartName(*docs, file, false);
    // A part of no design file asks through a template of its own, which must not take the
    // place of the program's loader of referenced parts.
    ZVPartRefLoader* loader = ZVPartRefLoader::Get();
    // The loader has to be read before this template is constructed and set back right after it;
    // read later, it could already be the template itself.
    ZVDFDocTemplate own;
    ZVPartRefLoader::Set(loader);
    return ZVDesignFileDoc::PromptForPartName(own, file, false);
}

// Two loops: the outer one asks for a file and a part, the inner one places references. Answer 13,
// for a part that could not be opened or a cancelled sheet, goes back to the file dialog, and 14
// to 17 leave the command. Cancelling the file dialog ends it without a call to Leave.
bool ZVCreatePartRef::OnPlace(ZVDBController& controller) {
    return zv_create::Run(controller, kPlace, [](Command& cmd) {
        for (;;) {
            const std::optional<std::string> file =
                ZVHost::Get().ChooseFileToRead(LastFile(), "zvd", ZVDFDocTemplate::BuildFilter(true, true),
                                               Command::Text(kFileTitle), kPlace);
            if (!file || file->empty()) return;
            // Remembered before the part is asked for, so the dialog is given this file again even
            // when no part was chosen.
            LastFile() = *file;
            const std::string part = AskPartName(cmd.doc, *file);
            if (part.empty()) continue;
            const std::string full = *file + "#" + part;
            for (;;) {
                const Events r = CreatePartReference(cmd.doc, full);
                if (r == 13) break;
                if (r >= 14 && r <= 17) return ZVCommandChain::Leave(cmd.frame, kPlace, r);
            }
        }
    });
}
