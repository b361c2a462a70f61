#pragma once
// Compares two pictures of the same scene drawn by different back ends: the share of pixels whose
// colours lie further apart than a tolerance (largest channel difference, 0-255), and a picture
// of where they differ (black where alike, red where not) to look at.
#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>

namespace zv_test {

struct ImageDifference {
    double fraction = 1.0;  // of all pixels; 1 when the sizes differ
    QImage map;
};

inline ImageDifference CompareImages(const QImage& a0, const QImage& b0, int tolerance)
{
    ImageDifference out;
    if (a0.size() != b0.size() || a0.isNull()) return out;
    const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    out.map = QImage(a.size(), QImage::Format_RGB32);
    out.map.fill(Qt::black);
    size_t differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            if (d > tolerance) {
                ++differing;
                out.map.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    out.fraction = double(differing) / (double(a.width()) * a.height());
    return out;
}

// Whether the pixel differs from the background by more than 64 in some channel.
inline bool Inked(const QImage& image, int x, int y, QRgb background)
{
    const QRgb q = image.pixel(x, y);
    return std::max({std::abs(qRed(q) - qRed(background)), std::abs(qGreen(q) - qGreen(background)),
                     std::abs(qBlue(q) - qBlue(background))}) > 64;
}

// The share of `a`'s inked pixels inside `area` with no ink in `b` within a pixel (the background
// of each is its pixel at (2, 2)); `inked` counts `a`'s inked pixels there. A blank or shifted
// picture of thin lines passes a differing-share bound but not this one.
inline double UnmatchedInk(const QImage& a, const QImage& b, const QRect& area, int& inked)
{
    const QRgb backA = a.pixel(2, 2), backB = b.pixel(2, 2);
    int lone = 0;
    inked = 0;
    for (int y = std::max(area.top(), 1); y + 1 < a.height() && y <= area.bottom(); ++y)
        for (int x = std::max(area.left(), 1); x + 1 < a.width() && x <= area.right(); ++x) {
            if (!Inked(a, x, y, backA)) continue;
            ++inked;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = Inked(b, x + dx, y + dy, backB);
            lone += !near;
        }
    return inked ? double(lone) / inked : 1.0;
}

}  // namespace zv_test
