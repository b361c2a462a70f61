/*
 * Turns a subtree seen through a camera into a picture file or, for SVG, into bytes in memory. PNG
 * goes through the software renderer; the other formats run the vector renderer on a QPainter
 * opened on a paint device for the format. The order is the same throughout: set up the device,
 * begin the painter, render, end the painter, and only then look at the result, because the output
 * is complete only once painting has ended. The metafile and plot formats share one helper that
 * builds the whole output in memory before it opens the file.
 */
#include "platform/graphics/picture/ZVGPictureWriter.h"

#include "platform/graphics/picture/ZVGMetafile.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "platform/graphics/picture/ZVGVectorRenderer.h"

#include "services/ZVReplacingFile.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

bool ZVGPictureWriter::WritePng(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                                const QString& path)
{
    ZVGSoftwareRenderer renderer(width, height);
    if (!renderer.Render(db, root, camera)) return false;
    // The format is named outright, so the extension of the path has no say in it.
    return renderer.Image().save(path, "PNG");
}

bool ZVGPictureWriter::WriteSvg(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                                const QString& path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(width, height));
    // With a view box equal to the size, one SVG user unit is one picture pixel, which is the unit
    // the renderer draws in.
    svg.setViewBox(QRect(0, 0, width, height));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    ZVGVectorRenderer renderer(painter, width, height);
    const bool ok = renderer.Render(db, root, camera);
    // Ended even after a failed render; the generator finishes its document here, so the check for
    // the file has to come after it.
    painter.end();
    return ok && QFile::exists(path);
}

bool ZVGPictureWriter::WritePdf(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                                const QString& path)
{
    // A point is 1/72 inch: the page is the picture at 96 pixels per inch, and the device's own
    // resolution matches, so one picture pixel is one device unit.
    constexpr double kPixelsPerInch = 96.0, kPointsPerInch = 72.0;
    QPdfWriter pdf(path);
    pdf.setResolution(static_cast<int>(kPixelsPerInch));
    // A picture of 800 by 600 pixels gives a page of 600 by 450 points, which at 96 units per inch
    // is 800 by 600 device units again. Resolution, size and margins are set before the painter
    // begins, since the first page is laid out then.
    pdf.setPageSize(QPageSize(QSizeF(width, height) * (kPointsPerInch / kPixelsPerInch), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) return false;
    // Ties the drawing coordinates to the whole page, so the picture still fills it where the page
    // size was rounded to whole points.
    painter.setWindow(0, 0, width, height);
    // The faces go out as a picture; a JPEG would blur their edges and shift their colours.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    ZVGVectorRenderer renderer(painter, width, height);
    const bool ok = renderer.Render(db, root, camera);
    painter.end();
    return ok && QFile::exists(path);
}

namespace {

bool WriteMetafile(ZVGMetafile::Kind kind, const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width,
                   int height, const QString& path)
{
    ZVGMetafile metafile(kind, width, height);
    QPainter painter;
    if (!painter.begin(&metafile)) return false;
    // The size is asked back from the device, so that renderer and metafile agree on the extent.
    ZVGVectorRenderer renderer(painter, metafile.width(), metafile.height());
    const bool ok = renderer.Render(db, root, camera);
    painter.end();
    // The bytes are read only after the painter has ended. A failed render or an empty result
    // returns before the target file is opened.
    if (!ok || metafile.Bytes().isEmpty()) return false;
    ZVReplacingFile file;
    if (!file.Open(path.toStdString())) return false;
    if (!file.Write(metafile.Bytes().constData(), static_cast<std::size_t>(metafile.Bytes().size()))) return false;
    // Only the commit puts the new content in place; each earlier return leaves an existing file
    // as it was.
    return static_cast<bool>(file.Commit());
}

}  // namespace

bool ZVGPictureWriter::WriteWmf(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                                const QString& path)
{
    return WriteMetafile(ZVGMetafile::Kind::Windows, db, root, camera, width, height, path);
}

bool ZVGPictureWriter::WriteEmf(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                                const QString& path)
{
    return WriteMetafile(ZVGMetafile::Kind::Enhanced, db, root, camera, width, height, path);
}

bool ZVGPictureWriter::WriteHpgl(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                                 const QString& path, bool two)
{
    return WriteMetafile(two ? ZVGMetafile::Kind::HpGl2 : ZVGMetafile::Kind::HpGl, db, root, camera, width, height,
                         path);
}

bool ZVGPictureWriter::WriteCgm(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                                const QString& path)
{
    return WriteMetafile(ZVGMetafile::Kind::Cgm, db, root, camera, width, height, path);
}

QByteArray ZVGPictureWriter::SvgBytes(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width,
                                      int height)
{
    // Declared before the generator and the painter, so it outlives both while they write to it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    QPainter painter;
    if (!painter.begin(&svg)) return {};
    ZVGVectorRenderer renderer(painter, width, height);
    const bool ok = renderer.Render(db, root, camera);
    painter.end();
    // A failed render gives an empty array, not the part of the document drawn so far.
    return ok ? buffer.data() : QByteArray();
}
