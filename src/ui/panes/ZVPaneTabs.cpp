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
    // The page covers the inside: what is left to paint is the frame's strips along the four sides,
    // each clipped to a rectangle of its own (clipped to the bounding box instead, every band would
    // clip to two strips at once, which the raster engine does span by span).
    for (const QRect& part : event->region())
        ZVPaintInTiles(painter, part, [&] { painter.drawPrimitive(QStyle::PE_FrameTabWidget, option); });
}
