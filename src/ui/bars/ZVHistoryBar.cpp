#include "ui/bars/ZVHistoryBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBar>

ZVHistoryBar::ZVHistoryBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

void ZVHistoryBar::paintEvent(QPaintEvent* event) {
    // Floating, or holding buttons that may overflow into the extension's pop-up (which paints
    // the face differently), the bar paints as any toolbar does; so does a short one.
    if (isWindow() || !actions().isEmpty() || height() <= kBandRows) return QToolBar::paintEvent(event);
    QPainter painter(this);
    QStyleOptionToolBar option;
    initStyleOption(&option);
    QStyle* style = this->style();
    ZVPaintInBands(painter, event->rect(),
                   [&] { style->drawControl(QStyle::CE_ToolBar, &option, &painter, this); });
    option.rect = style->subElementRect(QStyle::SE_ToolBarHandle, &option, this);
    if (option.rect.isValid())
        style->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
}
