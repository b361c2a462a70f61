#include "dialog/detailing/ZVBalloonSheet.h"

#include "base/ZVNumText.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/dimensions/ZVBalloon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <optional>
#include <string>

namespace {

const QStringList kFiveLeaders{QStringLiteral("None"), QStringLiteral("One leader"),
                               QStringLiteral("Several leaders"), QStringLiteral("Two leaders"),
                               QStringLiteral("Stacked")};

}  // namespace

ZVBalloonSheet::ZVBalloonSheet(ZVBalloon& balloon, bool editing, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0), model_(balloon, editing) {
    SetNoButtons(editing);
    auto* page = new ZVPropertyPage(QStringLiteral("Balloon"));
    auto* form = new QFormLayout(page);
    type_ = new QComboBox(page);
    for (int t = 0; t <= 9; ++t) type_->addItem(QString::number(t));
    form->addRow(QStringLiteral("Type"), type_);
    connect(type_, &QComboBox::activated, this, [this](int t) {
        model_.SetType(t);
        Show();
    });
    primary_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Text"), primary_);
    connect(primary_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetPrimary(text.toStdString()); });
    split_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Split text"), split_);
    connect(split_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.SetSplit(text.toStdString()); });
    leader_ = new QComboBox(page);
    form->addRow(QStringLiteral("Leader"), leader_);
    connect(leader_, &QComboBox::activated, this, [this](int entry) {
        model_.SetLeaderEntry(entry);
        Show();
    });
    arrow_ = new QComboBox(page);
    for (int a = 0; a < 8; ++a) arrow_->addItem(QString::number(a));
    form->addRow(QStringLiteral("Arrow"), arrow_);
    connect(arrow_, &QComboBox::activated, this, [this](int a) { model_.SetArrow(a); });
    ratio_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Diameter ratio"), ratio_);
    connect(ratio_, &QLineEdit::editingFinished, this, [this] {
        if (!ratio_->isModified()) return;
        std::string text = ratio_->text().toStdString();
        if (!model_.LeaveRatio(text)) return ratio_->setFocus();
        Show();
    });
    increment_ = new QLineEdit(page);
    increment_->setEnabled(!editing);
    form->addRow(QStringLiteral("Increment"), increment_);
    connect(increment_, &QLineEdit::editingFinished, this, [this] {
        if (!increment_->isModified()) return;
        std::string text = increment_->text().toStdString();
        if (!model_.LeaveIncrement(text)) return increment_->setFocus();
        Show();
    });
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), page);
    repeat_->setEnabled(!editing);
    form->addRow(repeat_);
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    AddPreview(page, balloon);
    AddPage(page, page->Caption());

    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&balloon, editing);
    AddPage(attributes_, attributes_->Caption());
    Show();
}

void ZVBalloonSheet::Show() {
    type_->setCurrentIndex(model_.Type());
    leader_->clear();
    for (int i = 0; i < 5; ++i)
        if (model_.LeaderEntries() == 5 || i != 3) leader_->addItem(kFiveLeaders[i]);
    leader_->setCurrentIndex(model_.LeaderEntry());
    split_->setEnabled(model_.SplitEnabled());
    // The fields show the balloon's own values; one being typed in keeps what the user typed.
    if (!primary_->hasFocus()) primary_->setText(QString::fromStdString(model_.Primary()));
    if (!split_->hasFocus()) split_->setText(QString::fromStdString(model_.Split()));
    if (!ratio_->hasFocus()) ratio_->setText(QString::fromStdString(zv::FormatShortest(model_.Ratio())));
    if (model_.Arrow() < arrow_->count()) arrow_->setCurrentIndex(model_.Arrow());
    ratio_->setModified(false);
    increment_->setText(QString::number(model_.Increment()));
    increment_->setModified(false);
    repeat_->setChecked(model_.Repeat());
    RefreshPreview();
}

ZVLevel* ZVBalloonSheet::GetLevel() { return attributes_->GetLevel(); }

void ZVBalloonSheet::done(int result) {
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    model_.Store();  // OK or not, the next placing starts from these
    ZVEditMoveSheet::done(result);
}

bool ZVBalloonSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    const auto choice = [&](long long last) {
        if (n && *n >= 0 && *n <= last) return true;
        why = name + " takes a number from 0 to " + std::to_string(last) + ", not \"" + value + "\"";
        return false;
    };
    std::string text = value;
    if (name == "type") {
        if (!choice(9)) return false;
        model_.SetType(static_cast<int>(*n));
    } else if (name == "leader") {
        if (!choice(model_.LeaderEntries() - 1)) return false;
        model_.SetLeaderEntry(static_cast<int>(*n));
    } else if (name == "arrow") {
        if (!choice(255)) return false;
        model_.SetArrow(static_cast<int>(*n));
    } else if (name == "text") {
        model_.SetPrimary(value);
    } else if (name == "split") {
        model_.SetSplit(value);
    } else if (name == "ratio" || name == "increment") {
        if (!(name == "ratio" ? model_.LeaveRatio(text) : model_.LeaveIncrement(text))) {
            why = name + " does not take \"" + value + "\"";
            return false;
        }
    } else if (name == "repeat") {
        if (!choice(1)) return false;
        model_.SetRepeat(*n == 1);
    } else {
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}
