#pragma once
// Qt's raster engine hands a fill or a translucent line of more than about a hundred rows to its
// thread pool and waits for it. For the tall, narrow edges of a bar or a frame beside the views
// that costs far more than the drawing, and such edges paint while the window first shows.
// ZVPaintInBands makes the same drawing calls once per band of rows, clipped to the band, so that
// each stays on the painting thread: the pixels are the same.
#include <QPainter>
#include <QRect>

#include <algorithm>

// Rows per band: below the count at which the raster engine spreads a fill over threads.
inline constexpr int kPaintBandRows = 64;

// Calls `draw` once per band of `dirty` with the painter clipped to the band; the painter is left
// without a clip of its own.
template <class Draw>
void ZVPaintInBands(QPainter& painter, const QRect& dirty, Draw&& draw) {
    for (int top = dirty.top(); top <= dirty.bottom(); top += kPaintBandRows) {
        painter.setClipRect(
            QRect(dirty.left(), top, dirty.width(), std::min(kPaintBandRows, dirty.bottom() + 1 - top)));
        draw();
    }
    painter.setClipping(false);
}
