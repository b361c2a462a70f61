#pragma once
// Qt's raster engine hands a fill or a translucent line of about a hundred spans or more (a span
// per row of a fill or a vertical line, a span per pixel of a translucent horizontal one) to its
// thread pool and waits for it. For the tall, narrow edges of a bar or a frame beside the views
// that costs far more than the drawing, and such edges paint while the window first shows.
// ZVPaintInBands makes the same drawing calls once per band of rows, clipped to the band, so that
// each stays on the painting thread: the pixels are the same. ZVPaintInTiles does it per tile of a
// band, for translucent lines along a wide bar.
#include <QPainter>
#include <QRect>

#include <algorithm>

// Rows per band: a frame's two side lines within one band stay below the count of spans at which
// the raster engine spreads the work over threads.
inline constexpr int kPaintBandRows = 32;

// Calls `each` with every band of `rect`, top to bottom.
template <class Each>
void ZVForEachBand(const QRect& rect, Each&& each) {
    for (int top = rect.top(); top <= rect.bottom(); top += kPaintBandRows)
        each(QRect(rect.left(), top, rect.width(), std::min(kPaintBandRows, rect.bottom() + 1 - top)));
}

// Calls `draw` once per band of `dirty` with the painter clipped to the band; the painter is left
// without a clip of its own.
template <class Draw>
void ZVPaintInBands(QPainter& painter, const QRect& dirty, Draw&& draw) {
    ZVForEachBand(dirty, [&](const QRect& band) {
        painter.setClipRect(band);
        draw();
    });
    painter.setClipping(false);
}

// Columns per tile of ZVPaintInTiles: below the count of spans of a translucent horizontal line at
// which the raster engine spreads the work over threads.
inline constexpr int kPaintTileColumns = 64;

// Calls `draw` once per tile of `dirty` (bands of rows cut into columns), with the painter clipped
// to the tile; the painter is left without a clip of its own.
template <class Draw>
void ZVPaintInTiles(QPainter& painter, const QRect& dirty, Draw&& draw) {
    ZVForEachBand(dirty, [&](const QRect& band) {
        for (int left = band.left(); left <= band.right(); left += kPaintTileColumns) {
            painter.setClipRect(
                QRect(left, band.top(), std::min(kPaintTileColumns, band.right() + 1 - left), band.height()));
            draw();
        }
    });
    painter.setClipping(false);
}
