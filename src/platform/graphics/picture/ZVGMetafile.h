#pragma once
// Windows metafiles and plot files as a Qt paint device: whatever a QPainter draws on it (paths,
// lines, polygons, text as outlines, images) comes out as a placeable Windows metafile (16-bit
// records) or an enhanced metafile (32-bit records), the public formats that drawing programs and
// office suites read, or as a plot: HP-GL, HP-GL/2 or a binary CGM (ISO/IEC 8632-3, version 1
// elements). The vector back end draws onto it as onto an SVG generator or a PDF writer.
//
// Plots: HP-GL and HP-GL/2 draw with eight fixed pens (1 black, 2 red, 3 green, 4 blue, 5 cyan,
// 6 magenta, 7 yellow, 8 grey), each colour with the nearest; white is paper and is not drawn. A
// picture pixel is `Scale()` plotter units of 0.025 mm, y upwards. HP-GL fills by hatching with
// lines a picture pixel apart, HP-GL/2 with its polygon mode and pen widths. Pictures (the faces
// the vector back end sends as one) are hatched row by row in the pens nearest their pixels'
// colours, in both dialects. A CGM keeps the colours
// (direct colour), line widths as VDC, fills as polygon sets and pictures as cell arrays; its VDC
// are 16-bit integers, y upwards.
//
// Each picture pixel is `Scale()` logical units of the metafile, so lines keep their sub-pixel
// positions; a placeable metafile states 96 pixels an inch, an enhanced one a reference device
// of 96 dots an inch. Pens become solid metafile pens (dash patterns are cut into their dashes),
// brushes solid fills, clips are applied to the geometry before it is written, and images are
// written as 24-bit pictures over white. Everything is clipped to the picture's rectangle.
#include <QByteArray>
#include <QPaintDevice>

#include <memory>

class ZVGMetafileEngine;

class ZVGMetafile : public QPaintDevice {
public:
    enum class Kind { Windows, Enhanced, HpGl, HpGl2, Cgm };

    ZVGMetafile(Kind kind, int width, int height);  // in pixels; at least 1 x 1
    ~ZVGMetafile() override;

    Kind MetafileKind() const { return kind_; }
    int Scale() const { return scale_; }
    // The file's bytes once the painter has ended; empty before.
    const QByteArray& Bytes() const { return bytes_; }

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class ZVGMetafileEngine;
    Kind kind_;
    int width_, height_, scale_;
    QByteArray bytes_;
    std::unique_ptr<ZVGMetafileEngine> engine_;
};
