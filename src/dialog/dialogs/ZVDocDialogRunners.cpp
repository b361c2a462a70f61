#include "dialog/dialogs/ZVDocDialogRunners.h"

#include "dialog/dialogs/ZVListDlg.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/options/ZVFilePropertiesSheet.h"
#include "dialog/options/VectorClipDlg.h"
#include "dialog/options/ZVUnitsMismatchDlg.h"
#include "doccmd/ZVDocDialogs.h"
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
    const int entry = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    answer.filterIndex = entry < 0 ? 1 : entry + 1;
    return answer;
}

std::optional<std::string> ChooseLayout(ZVPartDoc&, unsigned id, const std::vector<std::string>& items,
                                        int preselected) {
    ZVListDlg dialog(ZVLayoutCommands::kLayoutListCaption, items, ZVLayoutCommands::kLayoutListCaption);
    dialog.chosenIndex = preselected;
    (void)id;
    if (dialog.DoModal() != ZVListDlg::IDOK || dialog.chosenIndex < 0) return std::nullopt;
    return dialog.chosenText;
}

}  // namespace

void ZVDocDialogRunners::Install() {
    ZVDocDialogs::SetFileRunner(&AskFile);
    ZVDocDialogs::SetListRunner(ZVLayoutCommands::kSwitch, &ChooseLayout);
    ZVDocDialogs::SetSheetRunner(ZVReportCommands::kProperties, &ZVFilePropertiesSheet::Run);
    ZVUnitsMismatch::SetRunner(&ZVUnitsMismatchDlg::Ask);
    ZVPictureCommands::SetVectorOptionsAsker(&VectorClipDlg::Ask);
}
