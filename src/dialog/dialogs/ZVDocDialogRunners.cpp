/*
 * Connects the document commands to the dialogs that answer for them. Install hands functions and
 * small lambdas to ZVDocDialogs and to a few other command classes, keyed by command where a list
 * or sheet belongs to one. The local functions each build a dialog on the stack, run it modally
 * and turn the outcome into an optional, where nullopt means the user gave no answer. They keep
 * nothing between calls.
 */
#include "dialog/dialogs/ZVDocDialogRunners.h"

#include "dialog/detailing/symbols/ZVNoteEditorSheet.h"
#include "dialog/dialogs/ZVListDlg.h"
#include "dialog/options/ZVInstSheet.h"
#include "dialog/options/ZVLayoutControlDlg.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/options/ZVFilePropertiesSheet.h"
#include "dialog/options/VectorClipDlg.h"
#include "dialog/options/ZVUnitsMismatchDlg.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVDrawInstCommands.h"
#include "entities/drawing/ZVDrawInst.h"
#include "doccmd/ZVLayoutCommands.h"
#include "doccmd/ZVPictureCommands.h"
#include "doccmd/ZVReportCommands.h"

#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<ZVDocDialogs::FileAnswer> AskFile(ZVPartDoc&, const ZVDocDialogs::FileRequest& request) {
    // The command keeps the folder of the key itself: the dialog starts at the name it proposes.
    ZVFileDialog dialog(false, request.extension, request.proposed, request.filter, nullptr, request.helpId);
    if (dialog.DoModal() != ZVFileDialog::IDOK) return std::nullopt;
    ZVDocDialogs::FileAnswer answer;
    answer.path = dialog.GetPathName();
    // The answer counts filters from 1: the first entry (index 0) gives 1, the third gives 3. A
    // selected filter that is not in the list gives -1 from indexOf and is answered as 1.
    const int entry = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    answer.filterIndex = entry < 0 ? 1 : entry + 1;
    return answer;
}

std::optional<std::string> ChooseLayout(ZVPartDoc&, unsigned id, const std::vector<std::string>& items,
                                        int preselected) {
    // The caption's id is passed as the third argument too, where ChooseFromList passes the id it
    // was given; that is why id stays unused here.
    ZVListDlg dialog(ZVLayoutCommands::kLayoutListCaption, items, ZVLayoutCommands::kLayoutListCaption);
    dialog.chosenIndex = preselected;
    (void)id;
    // OK with no row chosen leaves a negative index and counts as a cancel, so chosenText is read
    // only when there is a choice.
    if (dialog.DoModal() != ZVListDlg::IDOK || dialog.chosenIndex < 0) return std::nullopt;
    return dialog.chosenText;
}

// The drawing-view commands' lists: the rendering (caption 10943) and the view direction (10881).
std::optional<std::string> ChooseFromList(unsigned caption, unsigned id,
                                          const std::vector<std::string>& items, int preselected) {
    ZVListDlg dialog(caption, items, id);
    dialog.chosenIndex = preselected;
    if (dialog.DoModal() != ZVListDlg::IDOK || dialog.chosenIndex < 0) return std::nullopt;
    return dialog.chosenText;
}

}  // namespace

void ZVDocDialogRunners::Install() {
    ZVDocDialogs::SetFileRunner(&AskFile);
    ZVDocDialogs::SetListRunner(ZVLayoutCommands::kSwitch, &ChooseLayout);
    ZVLayoutControlDlg::Register();
    // The runner's signature has no place for a caption, so the lambda supplies it and drops the
    // document, which the list does not need.
    ZVDocDialogs::SetListRunner(
        ZVDrawInstCommands::kRendering,
        [](ZVPartDoc&, unsigned id, const std::vector<std::string>& items, int preselected) {
            return ChooseFromList(10943, id, items, preselected);
        });
    ZVDocDialogs::SetListRunner(
        ZVDrawInstCommands::kDirection,
        [](ZVPartDoc&, unsigned id, const std::vector<std::string>& items, int preselected) {
            return ChooseFromList(10881, id, items, preselected);
        });
    ZVInstSheet::Register();
    ZVDocDialogs::SetSheetRunner(ZVReportCommands::kProperties, &ZVFilePropertiesSheet::Run);
    ZVUnitsMismatch::SetRunner(&ZVUnitsMismatchDlg::Ask);
    ZVPictureCommands::SetVectorOptionsAsker(&VectorClipDlg::Ask);
    ZVNoteEditorSheet::Install();
}
