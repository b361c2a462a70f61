#include "ui/panes/ZVPaneTabs.h"

#include "ui/ZVBandedPaint.h"

#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

void ZVPaneTabs::paintEvent(QPaintEvent* event) {
    // In document mode the tab window paints its tab bar's base instead: left to Qt.
    if (documentMode()) return QTabWidget::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    // The panel the frame goes round, as the tab window places it.
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    ZVPaintInBands(painter, event->rect(), [&] { painter.drawPrimitive(QStyle::PE_FrameTabWidget, option); });
}
