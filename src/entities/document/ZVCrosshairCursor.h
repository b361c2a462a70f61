#pragma once
// The part's own crosshair cursor as a picture: a cross in the cursor colour with a one-pixel
// black border, transparent elsewhere, with its hot spot on the crossing. The window layer turns it
// into the window system's cursor; the picture itself needs no window.
#include <cstdint>
#include <vector>

struct ZVCrosshairCursor {
    int size = 0;            // width and height in pixels (odd)
    int hotX = 0, hotY = 0;  // the crossing: the middle pixel
    // size x size pixels, row by row, as 0xAARRGGBB: 0 transparent, opaque black for the border,
    // opaque cursor colour for the cross.
    std::vector<std::uint32_t> pixels;

    std::uint32_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }

    // The cross's size in pixels for a cursor of `inches` on a screen of `inchesPerPixel`, made
    // odd so that the crossing is the middle pixel: at least 1, an even size one less. -1 when the
    // quotient is not a usable number or larger than `limit` pixels (the system cursor width): then
    // the part has no cursor of its own.
    static int PixelSize(double inches, double inchesPerPixel, int limit);
    // The cross of `size` pixels (odd, at least 1) in `colour`, a 0x00BBGGRR value.
    static ZVCrosshairCursor Build(int size, unsigned long colour);
};
