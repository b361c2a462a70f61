/*
 * Runs the export as a small step loop: step 1 asks for a file, the next takes the entity
 * selection, and step 3 writes both through ZVSelectionExport. The file path lives outside the
 * loop and is shared by the steps, so a return to step 1 offers the name chosen before. Nothing
 * touches the disk until the selection has finished. Cancelling the file prompt and a successful
 * write both leave the handler directly, while a chain that stops running goes out through its
 * Leave call.
 */
#include "app/commands/ZVSelectionExportCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionExport.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVDefaultFilename.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <filesystem>

namespace {
constexpr unsigned kSaveAsTitle = 61441;
// The selection takes whole entities: a member picked selects its outermost owner.
constexpr unsigned long kOutermostOwner = 0x0010;

// The save prompt, starting where the last export went. False when cancelled (or no prompt).
bool AskFile(ZVMainFrameCore& frame, std::string& path) {
    ZVDFDocTemplate* docs = frame.DesignFiles();
    if (!docs) return false;
    ZVDefaultFilename last("ZVML", "zml", {});
    ZVFilePromptRequest request;
    request.open = false;
    request.title = ZVWinApp::LoadString(kSaveAsTitle);
    request.filter = ZVWinApp::LoadString(ZVSelectionExportCommand::kFilterText);
    request.defaultExtension = "zml";
    request.folder = std::filesystem::path(last.Path()).parent_path().string();
    // On the first pass the path is empty and the last export's file name is offered. After a
    // failed write or a step back, the name chosen in this run is offered instead.
    request.fileName = std::filesystem::path(path.empty() ? last.Path() : path).filename().string();
    request.helpId = ZVSelectionExportCommand::kId;
    std::string chosen;
    if (!docs->PromptFile(request, chosen)) return false;
    path = chosen;
    last = chosen;  // its folder is remembered as the scope ends
    return true;
}
}  // namespace

bool ZVSelectionExportCommand::Run(ZVDBController& controller, unsigned id) {
    return controller.Run(
        id, ZVDBController::Form::Short, ZVDBController::Changes::Nothing, [&controller, id] {
            ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
            ZVPartDoc* doc = controller.GetPartDoc();
            if (!doc) return;
            // The command's own mask, in force while it runs.
            std::vector<ZVMaskTypes> kinds;
            for (int k : kKinds) kinds.push_back(static_cast<ZVMaskTypes>(k));
            (void)ZVSystemMask::GetSystemMask()->SetEntities(kinds);
            std::string path;
            ZVCommandChain chain;
            while (chain.Running()) {
                if (chain.Step() == 1) {
                    if (!AskFile(frame, path)) return;  // cancelled: nothing more
                    chain.Next();
                    continue;
                }
                // Built anew on each pass, so entities picked before a step back do not carry over
                // into the next selection.
                smart_ptr_set<ZVEntity> chosen;
                const std::string prompt = ZVWinApp::LoadString(kPromptText);
                chain.Take(doc->GenSel(prompt.c_str(), chosen, kOutermostOwner, 0, nullptr));
                std::vector<ZVEntity*> selected;
                for (auto it = chosen.begin(); it.valid(); ++it)
                    if (auto* e = dynamic_cast<ZVEntity*>(*it)) selected.push_back(e);
                if (chain.Step() != 3) continue;  // backed up to the file, or ended
                // A failure puts the chain back at step 1, so the next pass asks for both the file
                // and the selection again.
                if (ZVStatus written = ZVSelectionExport::Write(selected, path); !written) {
                    ZVWinApp::DoMessageBox(written.error().message, ZVMB::OK | ZVMB::IconError);
                    chain.GoTo(1);  // the file is asked again
                    continue;
                }
                return;
            }
            // Reached only when the loop condition fails; the returns inside the loop bypass it.
            chain.Leave(frame, id);
        });
}
