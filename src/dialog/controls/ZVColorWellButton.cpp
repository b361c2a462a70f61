/*
 * Draws a button with a colour swatch and an arrow, and opens the popup it owns on a left press or
 * on Space, Down or F4. DropDown is the common path: it calls the BeforeDropDown hook, sinks the
 * button and shows the popup. The popup's Closed signal raises the button again, and its
 * ColorChanged signal passes the chosen number to OnPopupColor, which the derived class defines.
 */
#include "dialog/controls/ZVColorWellButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionButton>

ZVColorWellButton::ZVColorWellButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

ZVColorWellButton::~ZVColorWellButton() = default;

void ZVColorWellButton::SetPopup(std::unique_ptr<ZVPopupWell> popup) {
    // Replacing the popup deletes the old one, and its connections go with it. A null popup leaves
    // a button that does not drop.
    popup_ = std::move(popup);
    if (!popup_) return;
    connect(popup_.get(), &ZVPopupWell::ColorChanged, this,
            [this](int, int number) { OnPopupColor(number); });
    connect(popup_.get(), &ZVColorWellPopup::Closed, this, [this] { setDown(false); });
}

void ZVColorWellButton::DropDown() {
    if (!popup_) return;
    // The hook runs before the popup is shown, so changes it makes are visible at once. It must
    // not remove the popup, which is used again just below.
    BeforeDropDown();
    setDown(true);
    popup_->ShowBelow(this);
    // Showing the popup does not block, so clicked reports the drop itself and comes before any
    // colour is chosen.
    emit clicked(false);
}

void ZVColorWellButton::SetSwatch(std::optional<QColor> colour) {
    swatch_ = colour;
    update();
}

QRect ZVColorWellButton::ColorArea() const {
    QRect area = rect().adjusted(4, 4, -4, -4);
    // At 45 x 22 the area runs from x = 4 to 30, and the arrow is then centred at 30 + 1 + 5 = 36.
    area.setRight(area.right() - kArrowWidth);
    return area;
}

void ZVColorWellButton::DrawOverColor(QPainter&, const QRect&) {}

void ZVColorWellButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    if (isDown()) option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    const QRect area = ColorArea();
    if (swatch_) {
        painter.fillRect(area, isEnabled() ? *swatch_ : palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
    // The arrow: a small triangle centred in the 10 pixels right of the colour area.
    const int cx = area.right() + 1 + kArrowWidth / 2, cy = rect().center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::PlaceholderText));
    painter.drawPolygon(QPolygon({QPoint(cx - 3, cy - 1), QPoint(cx + 3, cy - 1), QPoint(cx, cy + 2)}));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    painter.setBrush(Qt::NoBrush);
    // Drawn last so that nothing covers it. The arrow set the painter to no pen, so an override
    // has to set its own before drawing text or lines.
    DrawOverColor(painter, area);
}

void ZVColorWellButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    DropDown();
}

void ZVColorWellButton::mouseReleaseEvent(QMouseEvent* event) {
    // The press has already done the work; accepting the release keeps it from travelling on to
    // the parent.
    event->accept();
}

void ZVColorWellButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Down:
        case Qt::Key_F4:
            DropDown();
            return;
        default:
            QAbstractButton::keyPressEvent(event);
    }
}
