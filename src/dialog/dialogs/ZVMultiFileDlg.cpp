/*
 * Lets the user list folders and files, and on OK turns both lists into the final folders and
 * files. The constructor hands the title, filter, extension and start folder to the two list
 * editors. DoModal loads the check box from subFolders and runs the dialog; accept stores the
 * box's state back and keeps what Expand returns, so the results are in place before DoModal
 * returns IDOK.
 */
#include "dialog/dialogs/ZVMultiFileDlg.h"

#include "dialog/controls/ZVListBoxEditor.h"
#include "dialog/controls/ZVListBoxFileEditor.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// Holds the wait cursor for the length of a scope. Qt stacks override cursors, so each set needs
// exactly one restore; copying is barred because a copy would restore a second time.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

ZVMultiFileDlg::ZVMultiFileDlg(int value1, ZVFileDialog::PreviewFunction preview, int value2,
                               const std::string& title, const std::string& extension,
                               const std::string& filter, const std::string& startFolder, QWidget* parent)
    : QDialog(parent),
      title_(title),
      extension_(extension),
      filter_(filter),
      startFolder_(startFolder),
      value1_(value1),
      value2_(value2) {
    setObjectName(QStringLiteral("dialog%1").arg(kTemplateId));
    folderEditor_ = new ZVListBoxEditor(this);
    folderEditor_->setObjectName(QStringLiteral("list%1").arg(kFolderListId));
    folderEditor_->SetTitle(QString::fromStdString(ZVWinApp::LoadString(kFolderTitle)));
    subFolderBox_ = new QCheckBox(QStringLiteral("Include sub-folders"), this);
    subFolderBox_->setObjectName(QStringLiteral("check%1").arg(kSubFoldersId));
    fileEditor_ = new ZVListBoxFileEditor(this);
    fileEditor_->setObjectName(QStringLiteral("list%1").arg(kFileListId));
    fileEditor_->SetTitle(QString::fromStdString(ZVWinApp::LoadString(kFileTitle)));
    fileEditor_->previewFunction = std::move(preview);
    // An empty title leaves both the window title and the file editor's dialogTitle as they were.
    if (!title_.empty()) {
        setWindowTitle(QString::fromStdString(title_));
        fileEditor_->dialogTitle = title_;
    }
    fileEditor_->filter = filter_;
    fileEditor_->extension = extension_;
    fileEditor_->SetStartFolder(startFolder_);
    folderEditor_->SetStartFolder(startFolder_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection reaches the override below and the lists are expanded
    // before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderEditor_, 1);
    layout->addWidget(subFolderBox_);
    layout->addWidget(fileEditor_, 1);
    layout->addWidget(buttons);
    resize(460, 420);
}

ZVMultiFileDlg::~ZVMultiFileDlg() = default;

int ZVMultiFileDlg::DoModal() {
    // Any nonzero subFolders ticks the box, and OK writes back 1: a 5 comes back as 1. Cancel does
    // not pass through accept, so subFolders and the stored lists keep their earlier values.
    subFolderBox_->setChecked(subFolders != 0);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void ZVMultiFileDlg::accept() {
    subFolders = subFolderBox_->isChecked() ? 1 : 0;
    {
        // The inner block ends the wait cursor before QDialog::accept closes the dialog.
        WaitCursor wait;
        Result result = Expand(folderEditor_->Entries(), fileEditor_->Entries(), FilterPatterns(filter_),
                               subFolders != 0, startFolder_);
        folders_ = std::move(result.folders);
        files_ = std::move(result.files);
    }
    QDialog::accept();
}
