#include "ui/bars/ZVSettingsBar.h"

#include "services/ZVWinApp.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <string>
#include <utility>

namespace {

// The fields' captions, in the order of ZVSettingsBarModel::kFields.
const char* const kCaptions[] = {"Note height", "Note aspect", "Note angle", "Dimension height",
                                 "Dimension aspect"};

}  // namespace

ZVSettingsBar::ZVSettingsBar(const QString& title, std::function<ZVPartDoc*()> activeDoc, QWidget* parent)
    : ZVDialogBar(title, parent), activeDoc_(std::move(activeDoc)) {}

void ZVSettingsBar::MakeFields() {
    if (body_) return;
    ZVSettingsBarModel::ResetShown();  // a new bar shows every value afresh
    body_ = new QWidget(this);
    grid_ = new QGridLayout(body_);
    for (int i = 0; i < kCount; ++i) {
        labels_[i] = new QLabel(QString::fromLatin1(kCaptions[i]), body_);
        edits_[i] = new QLineEdit(body_);
        edits_[i]->setObjectName(QStringLiteral("settingsField%1").arg(int{ZVSettingsBarModel::kFields[i]}));
        edits_[i]->installEventFilter(this);
        connect(edits_[i], &QLineEdit::returnPressed, this, [this, i] { (void)Apply(i); });
    }
    body_->setMinimumHeight(50);
    setWidget(body_);
    LayoutControls(IsHorizontal());
    UpdateFields();
}

void ZVSettingsBar::setVisible(bool visible) {
    // Made before the bar shows, so that the dock layout sizes it with its fields.
    if (visible) MakeFields();
    ZVDialogBar::setVisible(visible);
}

QLineEdit* ZVSettingsBar::Field(ZVSettingsBarModel::Field field) {
    MakeFields();
    for (int i = 0; i < kCount; ++i)
        if (ZVSettingsBarModel::kFields[i] == field) return edits_[i];
    return nullptr;
}

void ZVSettingsBar::LayoutControls(bool horizontal) {
    if (!grid_) return;
    for (int i = 0; i < kCount; ++i) {
        grid_->removeWidget(labels_[i]);
        grid_->removeWidget(edits_[i]);
        // Horizontal: captions over their fields in one row; vertical: one row per field.
        if (horizontal) {
            grid_->addWidget(labels_[i], 0, i);
            grid_->addWidget(edits_[i], 1, i);
        } else {
            grid_->addWidget(labels_[i], i, 0);
            grid_->addWidget(edits_[i], i, 1);
        }
    }
}

void ZVSettingsBar::UpdateFields() {
    if (!body_) return;
    ZVPartDoc* doc = activeDoc_ ? activeDoc_() : nullptr;
    const bool enabled = ZVSettingsBarModel::Enabled(doc);
    for (int i = 0; i < kCount; ++i) {
        if (edits_[i]->isEnabled() != enabled) edits_[i]->setEnabled(enabled);
        if (const auto text = ZVSettingsBarModel::Show(doc, ZVSettingsBarModel::kFields[i]))
            edits_[i]->setText(QString::fromStdString(*text));
    }
}

bool ZVSettingsBar::AcceptFocused() {
    if (!body_) return false;
    const QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < kCount; ++i)
        if (edits_[i] == focus) return Apply(i), true;
    return false;
}

bool ZVSettingsBar::Apply(int index) {
    // The calculator's message box takes the focus from the field: that is no leaving.
    if (applying_) return false;
    applying_ = true;
    ZVPartDoc* doc = activeDoc_ ? activeDoc_() : nullptr;
    std::string text = edits_[index]->text().toStdString();
    const bool ok = ZVSettingsBarModel::Apply(doc, ZVSettingsBarModel::kFields[index], text);
    if (ok)
        edits_[index]->setText(QString::fromStdString(text));
    else if (doc)
        edits_[index]->setFocus();
    applying_ = false;
    return ok;
}

bool ZVSettingsBar::eventFilter(QObject* watched, QEvent* event) {
    // Leaving by Tab or a click elsewhere; not the window losing its turn or a popup opening.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return ZVDialogBar::eventFilter(watched, event);
        for (int i = 0; i < kCount; ++i)
            if (watched == edits_[i] && edits_[i]->isEnabled()) (void)Apply(i);
    }
    return ZVDialogBar::eventFilter(watched, event);
}
