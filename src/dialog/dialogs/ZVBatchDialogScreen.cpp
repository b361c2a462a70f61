/*
 * Gives a batch run its two windows, the file chooser and then the progress dialog. ChooseFiles
 * keeps the number of chosen files in files_, and OpenProgress takes it as the step count, so it
 * must run second; before any choice the count is 0. DialogProgress passes the batch's progress
 * calls on to the dialog it holds.
 */
#include "dialog/dialogs/ZVBatchDialogScreen.h"

#include "dialog/dialogs/ZVMultiFileDlg.h"
#include "dialog/controls/ZVProgressDlg.h"

#include <QImage>

namespace {

class DialogProgress final : public ZVBatchProgress {
public:
    DialogProgress(const std::string& caption, int steps, QWidget* owner) : dialog_(caption, steps, owner) {}

    bool StartAction(const std::string& text) override { return dialog_.StartAction(text); }
    bool EndAction(const std::string& text) override { return dialog_.EndAction(text); }
    void Done(const std::string& text) override { (void)dialog_.Done(text); }

private:
    ZVProgressDlg dialog_;
};

}  // namespace

std::string ZVBatchDialogScreen::Filter(const ZVBatchRequest& request) {
    if (request.extension.empty()) return "All files (*.*)|*.*||";
    const std::string pattern = "*." + request.extension;
    const std::string text = request.fileType.empty() ? pattern : request.fileType;
    return text + " (" + pattern + ")|" + pattern + "||";
}

std::optional<std::vector<std::string>> ZVBatchDialogScreen::ChooseFiles(const ZVBatchRequest& request) {
    ZVFileDialog::PreviewFunction preview;
    if (request.preview) preview = request.preview;
    ZVMultiFileDlg chooser(request.flags, preview, request.reserved, request.caption, request.extension,
                           Filter(request), request.startFolder, owner_);
    // A cancelled chooser gives no list and leaves files_ at the previous count.
    if (chooser.DoModal() != ZVMultiFileDlg::IDOK) return std::nullopt;
    files_ = chooser.FileList().size();
    return chooser.FileList();
}

std::unique_ptr<ZVBatchProgress> ZVBatchDialogScreen::OpenProgress(const std::string& caption) {
    return std::make_unique<DialogProgress>(caption, static_cast<int>(files_), owner_);
}
