#pragma once
// The history bar: the toolbar at the right of the main window with the commands run last. It is
// empty until the first command runs, and it is then a tall, narrow strip that the style paints
// with a gradient and edge lines down its whole height. The empty bar paints while the window first
// shows, so it paints its face in bands (ZVPaintInBands): the same style calls on the same
// rectangle, only clipped, so the pixels are the same.
#include "ui/ZVBandedPaint.h"

#include <QToolBar>

class ZVHistoryBar : public QToolBar {
public:
    // Rows per band: below the count at which the raster engine spreads a fill over threads.
    static constexpr int kBandRows = kPaintBandRows;

    explicit ZVHistoryBar(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
