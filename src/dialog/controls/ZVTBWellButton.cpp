#include "dialog/controls/ZVTBWellButton.h"

#include "dialog/controls/ZVColorWell.h"
#include "dialog/controls/ZVPartColorWell.h"
#include "dialog/controls/ZVToolbarButtonClass.h"

#include <algorithm>

ZVTBWellButton::ZVTBWellButton(unsigned id, QWidget* toolbar)
    : QWidget(toolbar), id_(id), frame_(new QWidget(this)), well_(new ZVPartColorWell(frame_)) {
    well_->SetControlId(0);
    well_->SetColorNumber(1);
    connect(well_, &QAbstractButton::clicked, this, [this] { emit Command(id_, ZVColorWell::kClicked); });
    // The toolbar button keeps its size whatever the toolbar's layout asks.
    setFixedSize(kWidth, kHeight);
    const QRect inner(0, 0, kWidth - 3, kHeight);
    frame_->setGeometry(inner);
    well_->setGeometry(inner);
}

void ZVTBWellButton::Register() {
    ZVToolbarButtonClass::Register(kCommandId, [](unsigned id, QWidget* toolbar) -> QWidget* {
        return new ZVTBWellButton(id, toolbar);
    });
}

void ZVTBWellButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect inner(0, 0, std::max(width() - 3, 0), height());
    frame_->setGeometry(inner);
    well_->setGeometry(inner);
}
