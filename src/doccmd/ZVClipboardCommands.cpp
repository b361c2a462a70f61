/*
 * Deletes, copies, cuts and pastes entities of a part, with a part file serving as the clipboard.
 * Copy and cut store the selection relative to a base point on the active construction plane;
 * paste opens that file and imports it at each picked point with the plane active then. The
 * commands share one dispatcher and loop on prompts until an event ends them. What they change is
 * also written for the recorder and closed with NoteState.
 */
#include "doccmd/ZVClipboardCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVPartController.h"
#include "app/commands/ZVSelectionExport.h"
#include "app/documents/ZVPartFiles.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"
#include "entities/structure/ZVComposite.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartTransfer.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

int ZVClipboardCommands::s_copyMethod = 0;
int ZVClipboardCommands::s_pasteMethod = 0;

namespace {

// Selection flags of delete, and of copy and cut.
constexpr unsigned long kDeleteFlags = 182, kCopyFlags = 20;
// Both Install and Uninstall walk this list, and Dispatch switches on the same ids: a new command
// needs an entry here and a case there.
constexpr unsigned kIds[] = {ZVClipboardCommands::kDelete, ZVClipboardCommands::kDeleteOne,
                             ZVClipboardCommands::kCopy, ZVClipboardCommands::kCut,
                             ZVClipboardCommands::kPaste};

// Delete and CopyOrCut each serve two ids, so the id is passed on for them to tell the variants
// apart.
void Dispatch(ZVPartController& controller, unsigned id) {
    switch (id) {
        case ZVClipboardCommands::kDelete:
        case ZVClipboardCommands::kDeleteOne:
            ZVClipboardCommands::Delete(controller, id);
            break;
        case ZVClipboardCommands::kCopy:
        case ZVClipboardCommands::kCut:
            ZVClipboardCommands::CopyOrCut(controller, id);
            break;
        case ZVClipboardCommands::kPaste:
            ZVClipboardCommands::Paste(controller, id);
            break;
        default:
            break;
    }
}

// The relative methods (polar, delta) mean nothing at the start of a new run, and without kept
// defaults every run starts at the first method.
void ResetMethod(int& method) {
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
}

// A plain copy of the live members, so that later deletions do not disturb a walk over the set.
// Null entries and ghosts are left out.
std::vector<ZVEntity*> Entities(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVEntity*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) out.push_back(e);
    return out;
}

std::vector<ZVLevel*> Levels(const weak_ptr_set<ZVLevel>& set) {
    std::vector<ZVLevel*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (ZVLevel* l = ZVLevel::downcast(*it); l && !l->is_ghost()) out.push_back(l);
    return out;
}

// The stored part's own axes: the active plane's, with the origin at `point`.
ZVMatrix PlaneAt(ZVPartDoc& doc, const ZVCoord& point) {
    ZVMatrix m;
    (void)doc.GetActiveCPlaneMatrix(m);
    m.TranslateTo(point);
    return m;
}

}  // namespace

void ZVClipboardCommands::Install() {
    Uninstall();
    for (unsigned id : kIds) ZVPartController::ProvideCommands(id, id, &Dispatch);
}

void ZVClipboardCommands::Uninstall() {
    for (unsigned id : kIds) ZVPartController::WithdrawCommands(id, id);
}

void ZVClipboardCommands::Delete(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&controller, id] {
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        const std::string prompt = ZVWinApp::LoadString(kDeletePrompt);
        for (;;) {
            zv_ptr_set<ZVEntity> set;
            const Events r = id == kDelete ? doc->GenSel(prompt.c_str(), set, kDeleteFlags)
                                           : doc->GenSelMethod(prompt.c_str(), 1, set, kDeleteFlags);
            // Backing up and cancelling end the command here, before the chain test could hand
            // them to Leave.
            if (r == EvBackup || r == EvCancel) return;
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(frame, id, r);
                return;
            }
            controller.Record("DELENT\n\n");
            std::vector<ZVEntity*> doomed = Entities(set);
            if (doomed.empty()) return;
            if (ZVDatabase* db = doc->GetDatabase()) db->OnDeleteAny(doomed);  // the refusing ones stay
            // An entity may have become a ghost since the list was made, for instance through an
            // earlier step of the deletion, so each is tested again before g_forget.
            for (ZVEntity* e : doomed)
                if (!e->is_ghost()) g_forget(e);
            // One state for the whole selection, so that undo brings it back in one step.
            controller.NoteState();
            doc->UpdateAllViews();
            if (id == kDeleteOne) return;
        }
    });
}

void ZVClipboardCommands::CopyOrCut(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&controller, id] {
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ResetMethod(s_copyMethod);
        const std::string prompt = ZVWinApp::LoadString(kBasePrompt);
        // Holds for the whole command, selection and base point alike, and ends with the scope on
        // each way out.
        ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
        for (;;) {
            zv_ptr_set<ZVEntity> set;
            weak_ptr_set<ZVLevel> levels;
            Events r;
            {
                // Everything but drawing instances, for this selection only.
                ZVSystemMask mask;
                std::vector<ZVMaskTypes> types;
                for (int t = 1; t <= 62; ++t)
                    if (t != 22) types.push_back(static_cast<ZVMaskTypes>(t));
                (void)mask.SetEntitiesQuietly(types);
                r = doc->GenSel(nullptr, set, kCopyFlags, 0, &levels);
            }
            if (r == EvBackup) return;
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(frame, id, r);
                return;
            }
            // Levels alone are enough to go on; only when both sets are empty does the message
            // appear and the selection start again.
            if (set.empty() && levels.empty()) {
                (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kNothingSelected), ZVMB::OK);
                continue;
            }
            ZVCoord base;
            const Events at = doc->GetPos(prompt.c_str(), s_copyMethod, base);
            // Backing up from the base point returns to the selection, which starts empty because
            // both sets are made anew on each pass.
            if (at == EvBackup) continue;
            if (ZVCommandChain::Ends(at)) {
                ZVCommandChain::Leave(frame, id, at);
                return;
            }
            ZVMatrix m = PlaneAt(*doc, base);
            // Inverted because the data goes from the model into the plane's own axes, with the
            // base point becoming the origin.
            m.Invert();
            // Cut differs from copy by the Move mode alone; nothing is deleted in this method
            // itself.
            const ZVStatus written = ZVPartFiles::WriteClipboard(
                *doc, Entities(set), Levels(levels), m, id == kCut ? ZVPartFiles::Move : ZVPartFiles::Copy);
            if (!written)
                (void)ZVWinApp::DoMessageBox(
                    ZVWinApp::LoadString(kNotWritten) + "\n" + written.error().message, ZVMB::OK);
            ZVPartFiles::s_clipboardWritten = true;
            if (id == kCut) {
                // A replay deletes the selection only if the cut reached the clipboard file.
                if (written) controller.Record("DELENT\n\n");
                controller.NoteState();
                doc->UpdateAllViews();
            }
            return;
        }
    });
}

void ZVClipboardCommands::Paste(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&controller, id] {
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        auto path = ZVPartFiles::ClipboardPath(false);
        if (!path.ok()) {
            (void)ZVWinApp::DoMessageBox(path.error().message, ZVMB::OK);
            return;
        }
        auto opened = ZVPartFiles::OpenPart(*path);
        if (!opened.ok()) {
            (void)ZVWinApp::DoMessageBox(opened.error().message, ZVMB::OK);
            return;
        }
        const Events r = PastePart(controller, *opened->part);
        // The opened clipboard part serves only as a source, so whatever marked it as modified
        // during the import is dropped.
        opened->part->SetModifiedFlag(false);
        // The paste queues itself again and skips Leave, so that it resumes after the
        // deactivation.
        if (r == EvDeactivate) {
            frame.PostCommand(id);
            return;
        }
        if (ZVCommandChain::Ends(r)) ZVCommandChain::Leave(frame, id, r);
    });
}

Events ZVClipboardCommands::PastePart(ZVPartController& controller, ZVPartDoc& source) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return EvBackup;
    // Points are picked in doc, but the copies are built in target, which also decides the units
    // and the layout mode.
    ZVPartDoc* target = doc->GetDoc(true);
    ResetMethod(s_pasteMethod);
    const std::string prompt = ZVWinApp::LoadString(kPastePrompt);
    double units = 1.0;
    // Data of other units: the user says how it comes in (or that it does not).
    if (const ZVDatabase* from = source.GetDatabase())
        if (target->GetImportScaleFactor(from->GetUnits(), from->GetUnitScale(), units) < 0) return EvBackup;
    for (;;) {
        // The point, the composite and the built list are new on each pass, so what is recorded
        // belongs to this copy alone.
        ZVCoord point;
        const Events r = doc->GetPos(prompt.c_str(), s_pasteMethod, point);
        if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
        ZVMatrix m = PlaneAt(*doc, point);
        if (units != 1.0) m.SetScale(units);
        // Unless the options say a new level, the copies go onto the active level.
        const int parent = ZVWinApp::GetSetting("CCP", "LevelParent", 1);
        const int grouping = ZVWinApp::GetSetting("CCP", "LevelGrouping", 0);
        ZVComposite* composite = nullptr;
        std::vector<ZVEntity*> built;
        const int done =
            ZVPartTransfer::ImportPart(*target, &source, m, composite, parent == 1 ? 1 : 0, nullptr,
                                       grouping != 0 ? ZVPartTransfer::MergeLevels : ZVPartTransfer::OnLevel,
                                       0, nullptr, !target->InLayoutMode(), &built);
        // A failed import ends the loop as if the user had backed up; copies placed before it
        // stay, each with its own state.
        if (done != 0) return EvBackup;
        RecordBuilt(controller, built);
        controller.NoteState();
        target->UpdateAllViews();
    }
}

void ZVClipboardCommands::RecordBuilt(ZVPartController& controller, const std::vector<ZVEntity*>& built) {
    // Tested first because BuiltText writes a file, which is wasted work while nothing is
    // recorded.
    if (!controller.Recording() || built.empty()) return;
    controller.Record(BuiltText(built));
}

std::string ZVClipboardCommands::BuiltText(const std::vector<ZVEntity*>& built) {
    if (built.empty()) return {};
    // The exports are written into a file of a private folder and read back.
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "zv-paste-XXXXXX").string();
    // mkdtemp replaces the six X in place, so from here on pattern holds the name of the folder it
    // created.
    if (ec || !::mkdtemp(pattern.data())) return {};
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = folder / "built.zml";
    std::string text;
    if (ZVSelectionExport::Write(built, file.string()).ok()) {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs whether or not the export succeeded; with the error code given, a failure to remove
    // does not throw.
    std::filesystem::remove_all(folder, ec);
    // The command notes its own state.
    const std::string own = "NoteState\n";
    // The size test keeps the subtraction from wrapping on a short text. "A\nNoteState\n" becomes
    // "A\n"; left in, the line would make a replay note two states for one copy, since PastePart
    // calls NoteState after recording.
    if (text.size() >= own.size() && text.compare(text.size() - own.size(), own.size(), own) == 0)
        text.erase(text.size() - own.size());
    return text;
}
