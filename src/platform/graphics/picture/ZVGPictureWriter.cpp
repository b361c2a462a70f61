#include "platform/graphics/picture/ZVGPictureWriter.h"

#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "platform/graphics/picture/ZVGVectorRenderer.h"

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
    return renderer.Image().save(path, "PNG");
}

bool ZVGPictureWriter::WriteSvg(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                                const QString& path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    ZVGVectorRenderer renderer(painter, width, height);
    const bool ok = renderer.Render(db, root, camera);
    painter.end();
    return ok && QFile::exists(path);
}

bool ZVGPictureWriter::WritePdf(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                                const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) return false;
    painter.setWindow(0, 0, width, height);
    ZVGVectorRenderer renderer(painter, width, height);
    const bool ok = renderer.Render(db, root, camera);
    painter.end();
    return ok && QFile::exists(path);
}
