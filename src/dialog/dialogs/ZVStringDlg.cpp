/*
 * Asks the user for one line of text. The constructors only store the caption and build the
 * widgets; the title and first value are put in when OnInitDialog runs, so a caller can still set
 * text between construction and opening.
 */
#include "dialog/dialogs/ZVStringDlg.h"

#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr unsigned kOK = 890, kCancel = 891;

QString ToQt(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string LanguageText(unsigned id) {
    // This local lives until the returned string has been made, so the lookup runs entirely within
    // its lifetime.
    ZVRes languageTexts;
    return ZVWinApp::LoadString(id);
}
}  // namespace

ZVStringDlg::ZVStringDlg(unsigned captionId, QWidget* parent)
    : ZVStringDlg(LanguageText(captionId), parent) {}

ZVStringDlg::ZVStringDlg(const std::string& caption, QWidget* parent)
    : ZVStickyDialog("MessageBox", kTemplateId, parent), caption_(caption) {
    Build();
}

void ZVStringDlg::Build() {
    field_ = new QLineEdit(this);
    field_->setObjectName(QString::number(kTextId));
    field_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    auto* ok = new QPushButton(ToQt(LanguageText(kOK)), this);
    auto* cancel = new QPushButton(ToQt(LanguageText(kCancel)), this);
    ok->setObjectName(QStringLiteral("1"));
    cancel->setObjectName(QStringLiteral("2"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &ZVStringDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &ZVStringDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool ZVStringDlg::OnInitDialog() {
    ZVStickyDialog::OnInitDialog();
    setWindowTitle(ToQt(caption_));
    field_->setText(ToQt(text));
    // With the old value selected, typing replaces it at once.
    field_->selectAll();
    field_->setFocus(Qt::OtherFocusReason);
    return true;
}

void ZVStringDlg::accept() {
    // Stored before the base class closes the dialog, so the value is ready when exec returns.
    // Cancel goes through reject and never reaches this line.
    text = field_->text().toStdString();
    ZVStickyDialog::accept();
}
