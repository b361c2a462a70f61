#pragma once
// Compares two pictures of the same scene drawn by different back ends: the share of pixels whose
// colours lie further apart than a tolerance (largest channel difference, 0-255), and a picture
// of where they differ (black where alike, red where not) to look at.
#include <QColor>
#include <QImage>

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

}  // namespace zv_test
