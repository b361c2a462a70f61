/*
 * Lays out the picker for one kind of attribute: a colour well for colours, otherwise a
 * column-wise grid of radio buttons with drawn samples, and a number field under either. The model
 * holds the choice. Radio clicks reach it at once, but the well's cell and the typed number are
 * read only in accept(), so a caller asks for Model().Value() after the dialog has ended. The
 * entity button ends the dialog through done() and leaves the model as it was.
 */
#include "dialog/detailing/common/ZVAttrPickerDlg.h"

#include "dialog/controls/ZVDrawItem.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "entities/document/ZVPartDoc.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A radio button that a double click also accepts with.
class PickerRadio : public QRadioButton {
public:
    PickerRadio(QDialog* dialog, QWidget* parent) : QRadioButton(parent), dialog_(dialog) {}

protected:
    // The model learns its index from the clicked signal, and setChecked() does not emit that one.
    // It is therefore sent by hand, before accept() closes the dialog.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        setChecked(true);
        emit clicked(true);
        QRadioButton::mouseDoubleClickEvent(event);
        dialog_->accept();
    }

private:
    QDialog* dialog_;
};

// `index` is the button's position, not the attribute's value. Colours get an empty picture here,
// since the well draws its own cells.
QIcon Sample(ZVAttrPickerModel::Kind kind, int index, const QWidget* owner) {
    QPixmap picture(96, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect cell(0, 0, 96, 20);
    switch (kind) {
        case ZVAttrPickerModel::kStyle:
            DrawStyleItem(painter, cell, index, false, false, false, owner);
            break;
        case ZVAttrPickerModel::kWidth:
            DrawWidthItem(painter, cell, index, false, false, false, owner);
            break;
        case ZVAttrPickerModel::kLeader:
            DrawLeaderItem(painter, cell, index, false, false);
            break;
        case ZVAttrPickerModel::kWitness:
            DrawWitnessItem(painter, cell, index, false, false);
            break;
        case ZVAttrPickerModel::kColour:
            break;
    }
    return QIcon(picture);
}

}  // namespace

ZVAttrPickerDlg::ZVAttrPickerDlg(ZVAttrPickerModel::Kind kind, ZVPartDoc* doc, QWidget* parent)
    : QDialog(parent), model_(kind, doc) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    if (kind == ZVAttrPickerModel::kColour) {
        std::vector<QColor> colours;
        if (doc != nullptr)
            for (std::uint32_t rgb : doc->GetPalette(true)) colours.emplace_back(QColor::fromRgb(rgb));
        well_ = new ZVSingleColorWell(this);
        (void)well_->Create(8, 8, doc != nullptr ? &colours : nullptr, 100);
        (void)well_->SetColorNumber(model_.Chosen());
        grid->addWidget(well_, 0, 0);
        if (model_.HasSetFromEntity()) {
            auto* button = new QPushButton(QStringLiteral("From entity"), this);
            connect(button, &QPushButton::clicked, this, [this] { done(kSetFromEntity); });
            grid->addWidget(button, 1, 0);
            fromEntity_ = button;
        }
    } else {
        for (int i = 0; i < model_.Buttons(); ++i) {
            auto* radio = new PickerRadio(this, this);
            radio->setIcon(Sample(kind, i, this));
            radio->setIconSize(QSize(96, 20));
            // With nothing chosen the model gives -1, which matches no button, so all of them
            // start unchecked.
            radio->setChecked(i == model_.Chosen());
            connect(radio, &QRadioButton::clicked, this, [this, i] { model_.Choose(i); });
            // Four buttons go to a column: button 5 lands in row 1, column 1.
            grid->addWidget(radio, i % 4, i / 4);
            radios_.push_back(radio);
        }
    }
    number_ = new QLineEdit(this);
    number_->setMaxLength(model_.MaxTypedChars());
    layout->addWidget(number_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The order of the two reads does not matter, because the model keeps the cell and the typed
// number apart and lets the number win. An emptied field clears the earlier number, so the chosen
// button or cell counts again.
void ZVAttrPickerDlg::accept() {
    if (well_ != nullptr) model_.Choose(well_->GetColorNumber());
    model_.SetTyped(number_->text().toStdString());
    QDialog::accept();
}
