#include "entities/document/ZVCrosshairCursor.h"

#include <cmath>

int ZVCrosshairCursor::PixelSize(double inches, double inchesPerPixel, int limit) {
    if (!(inchesPerPixel > 0)) return -1;
    const double quotient = inches / inchesPerPixel;
    // A zero, negative or damaged screen size gives no usable size: no cursor rather than a guess.
    if (!std::isfinite(quotient) || quotient >= 1e9) return -1;
    int d = static_cast<int>(quotient);
    if (d < 1) return 1;
    if (d % 2 == 0) --d;
    return d > limit ? -1 : d;
}

ZVCrosshairCursor ZVCrosshairCursor::Build(int size, unsigned long colour) {
    ZVCrosshairCursor c;
    c.size = size < 1 ? 1 : (size % 2 == 0 ? size - 1 : size);
    const int h = c.size / 2;
    c.hotX = c.hotY = h;
    c.pixels.assign(static_cast<std::size_t>(c.size * c.size), 0u);
    const std::uint32_t black = 0xFF000000u;
    const std::uint32_t cross =
        0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
    auto put = [&](int x, int y, std::uint32_t value) {
        if (x >= 0 && y >= 0 && x < c.size && y < c.size)
            c.pixels[static_cast<std::size_t>(y * c.size + x)] = value;
    };
    // The border: bands three pixels wide along the whole side, then the cross over their middles,
    // one pixel short of each end so that the border closes it there too.
    for (int i = 0; i < c.size; ++i)
        for (int k = h - 1; k <= h + 1; ++k) put(i, k, black), put(k, i, black);
    for (int i = 1; i < c.size - 1; ++i) put(i, h, cross), put(h, i, cross);
    return c;
}
