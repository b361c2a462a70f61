/*
 * Lets the user decide how clipboard data enters a part, and plugs that choice into the chooser
 * interface. Register installs a chooser whose calls lead to the file dialog, the clipboard or
 * Run. Run builds the dialog from the data, and the constructor reads that data once to fill the
 * list and decide whether linking is possible. After that only the two radio buttons carry state:
 * ShowResult describes it and ChosenType translates it.
 */
#include "dialog/dialogs/ZVPasteSpecialDlg.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/ole/ZVOleChooser.h"
#include "dialog/framework/ZVFileDialog.h"
#include "services/ZVWinApp.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr unsigned kInsertTitle = 365, kInsertFilter = 366;

// Gives the dialogs their parent. It is null when there is no frame or the frame's window is not a
// QWidget, and the dialogs then open without a parent.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}

// The program's own dialogs and the system clipboard.
class DialogChooser final : public ZVOleChooser {
public:
    // An empty string means the user cancelled, so callers must test for it before using the path.
    std::string ChooseInsertFile() override {
        ZVFileDialog dialog(true, std::string(), std::string(), ZVWinApp::LoadString(kInsertFilter), MainWindow());
        dialog.setWindowTitle(QString::fromStdString(ZVWinApp::LoadString(kInsertTitle)));
        if (dialog.DoModal() != ZVFileDialog::IDOK) return {};
        return dialog.GetPathName();
    }
    std::optional<int> ChoosePasteType(const QMimeData& data) override { return ZVPasteSpecialDlg::Run(data); }
    const QMimeData* ClipboardData() override {
        // QGuiApplication::clipboard() needs a GUI application, so a run without one reports no
        // data instead of calling it.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
        return QGuiApplication::clipboard()->mimeData();
    }
};

}  // namespace

ZVPasteSpecialDlg::ZVPasteSpecialDlg(const QMimeData& data, QWidget* parent) : QDialog(parent) {
    std::string title = ZVWinApp::LoadString(kTitle);
    // The text may hold two parts split by a line break, and the title is what follows the first
    // one: "abc\nPaste" gives "Paste". Text without a break is used whole.
    if (const std::size_t nl = title.find('\n'); nl != std::string::npos) title = title.substr(nl + 1);
    setWindowTitle(QString::fromStdString(title));
    kinds_ = new QListWidget(this);
    bool files = false;
    for (const QUrl& url : data.urls()) {
        // URLs that don't name a local file are neither listed nor counted, so a clipboard with
        // only web addresses leaves the link button disabled.
        if (!url.isLocalFile()) continue;
        files = true;
        kinds_->addItem(QStringLiteral("File: %1").arg(QFileInfo(url.toLocalFile()).fileName()));
    }
    // Files take precedence: when at least one was listed, image data offered alongside is not
    // shown.
    if (!files && data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        kinds_->addItem(QStringLiteral("Picture (%1 x %2 pixels)").arg(image.width()).arg(image.height()));
    }
    // The placeholder keeps the list from being empty, so row 0 exists for the selection below.
    if (kinds_->count() == 0) kinds_->addItem(QStringLiteral("Nothing that makes an object"));
    kinds_->setCurrentRow(0);
    paste_ = new QRadioButton(QStringLiteral("&Paste"), this);
    link_ = new QRadioButton(QStringLiteral("Paste &Link"), this);
    paste_->setChecked(true);
    link_->setEnabled(files);  // only a file can be followed
    result_ = new QLabel(this);
    result_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Watching one button is enough: the two share a parent and are auto-exclusive, so choosing
    // either toggles paste_. The connection comes after the initial setChecked, which is why the
    // constructor calls ShowResult itself at the end.
    connect(paste_, &QRadioButton::toggled, this, [this] { ShowResult(); });
    auto* choice = new QVBoxLayout;
    choice->addWidget(paste_);
    choice->addWidget(link_);
    choice->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(choice);
    middle->addWidget(kinds_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The clipboard holds:"), this));
    layout->addLayout(middle);
    layout->addWidget(result_);
    layout->addWidget(buttons);
    ShowResult();
}

int ZVPasteSpecialDlg::ChosenType() const {
    return link_->isChecked() ? ZVOleChooser::PasteLink : ZVOleChooser::PasteEmbed;
}

void ZVPasteSpecialDlg::ShowResult() {
    result_->setText(link_->isChecked()
                         ? QStringLiteral("Links the part to the file: the object shows the file as it is when the part is opened.")
                         : QStringLiteral("Embeds a copy of the data in the part."));
}

std::optional<int> ZVPasteSpecialDlg::Run(const QMimeData& data) {
    ZVPasteSpecialDlg dialog(data, MainWindow());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.ChosenType();
}

void ZVPasteSpecialDlg::Register() {
    // Static because Set receives only a pointer: the chooser has to outlive this call. Calling
    // Register again passes the same object.
    static DialogChooser chooser;
    ZVOleChooser::Set(&chooser);
}
