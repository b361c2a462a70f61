/*
 * Edits the file name that a file note holds as its text. OnApply() writes the name into the note,
 * and OnBurst() goes through it before turning the note into an ordinary one and telling the owner
 * through the callback. Both check IsFileNote() first, so they do nothing once the note has been
 * converted.
 */
#include "dialog/modify/ZVModFileNotePage.h"

#include "dialog/framework/ZVFileDialog.h"
#include "entities/settings/zv_string.h"
#include "entities/text/ZVNote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <utility>

ZVModFileNotePage::ZVModFileNotePage(ZVNote& note, std::function<void()> burst, QWidget* parent)
    : ZVPropertyPage(QStringLiteral("File"), parent), note_(note), burst_(std::move(burst)) {
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("The note shows the text of this file:"), this));
    auto* row = new QHBoxLayout;
    name_ = new QLineEdit(QString::fromStdString(static_cast<std::string>(note.GetText())), this);
    name_->setMaxLength(kMaxName);
    name_->setMinimumWidth(360);
    // textEdited fires for the user's typing but not for setText(), which is why the browse
    // handler marks the page modified itself.
    connect(name_, &QLineEdit::textEdited, this, [this] { SetModified(); });
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        ZVFileDialog dialog(true, "Notes", "txt", name_->text().toStdString(), kBrowseTitle, kFilter, 0, this);
        if (dialog.DoModal() != ZVFileDialog::IDOK) return;
        name_->setText(QString::fromStdString(dialog.GetPathName()));
        SetModified();
    });
    row->addWidget(name_, 1);
    row->addWidget(browse);
    column->addLayout(row);
    burstButton_ = new QPushButton(QStringLiteral("Keep the Text in the Note"), this);
    connect(burstButton_, &QPushButton::clicked, this, [this] { OnBurst(); });
    column->addWidget(burstButton_, 0, Qt::AlignLeft);
    column->addStretch(1);
}

void ZVModFileNotePage::OnBurst() {
    if (!note_.IsFileNote()) return;
    // The name as typed first, so that the text kept is that of the file the page names.
    if (!OnApply()) return;
    note_.BurstFileNote();
    // Called last, when the note is already an ordinary one, since the owner may switch pages in
    // response.
    if (burst_) burst_();
}

bool ZVModFileNotePage::OnApply() {
    // Succeeds without writing; otherwise the file name would replace the text that the converted
    // note now holds.
    if (!note_.IsFileNote()) return true;
    // A name of blanks alone trims to nothing and is refused like an empty one, with the focus put
    // back on the field.
    const std::string name = name_->text().trimmed().toStdString();
    if (name.empty()) {
        name_->setFocus();
        return false;
    }
    note_.SetText(name.c_str());
    return true;
}
