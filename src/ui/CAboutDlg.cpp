/*
 * Builds a small modal box from a formatted version label, and passes that label's text on to the
 * module list it opens.
 */
#include "ui/CAboutDlg.h"

#include "services/ZVWinApp.h"
#include "ui/CMoreAboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString CAboutDlg::VersionText() {
    return QString::asprintf("%s V%d.%d.%02d (%04d)", ZVWinApp::GetProductName(), ZVWinApp::GetMajorVersion(),
                             ZVWinApp::GetMinorVersion(), ZVWinApp::GetPointVersion(),
                             ZVWinApp::GetBuildNumber());
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About %1").arg(ZVWinApp::GetProductName()));
    auto* layout = new QVBoxLayout(this);
    version_ = new QLabel(VersionText(), this);
    version_->setObjectName("version1001");
    layout->addWidget(version_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // ActionRole makes a click emit neither accepted nor rejected, so the box stays open and the
    // button needs its own connection.
    QPushButton* more = buttons->addButton(QStringLiteral("&More"), QDialogButtonBox::ActionRole);
    more->setObjectName("more1005");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(more, &QPushButton::clicked, this, [this] { OnMore(); });
}

void CAboutDlg::OnMore() {
    // The list lives on the stack because exec blocks until it closes; this box stays open beneath
    // it.
    CMoreAboutDlg list(windowTitle(), version_->text(), this);
    list.exec();
}
