#pragma once
// Qt's raster engine hands a fill or a translucent line of about a hundred spans or more (a span
// per row of a fill or a vertical line, a span per pixel of a translucent horizontal one) to its
// thread pool and waits for it. For the tall, narrow edges of a bar or a frame beside the views
// that costs far more than the drawing, and such edges paint while the window first shows.
// ZVPaintInBands makes the same drawing calls once per band of rows, clipped to the band, so that
// each stays on the painting thread: the pixels are the same.
#include <QPainter>
#include <QRect>

#include <algorithm>

// Rows per band: a frame's two side lines within one band stay below the count of spans at which
// the raster engine spreads the work over threads.
inline constexpr int kPaintBandRows = 32;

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
