#pragma once
// Pictures of a subtree in files: PNG through the software back end, SVG, PDF and Windows
// metafiles through the vector back end. Each answers false when nothing was written (bad camera, unknown root, a file
// that cannot be created).
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"

#include <QByteArray>
#include <QString>

class ZVGraphicsDB;

class ZVGPictureWriter {
public:
    static bool WritePng(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                         const QString& path);
    static bool WriteSvg(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                         const QString& path);
    // One page the size of the picture at 96 pixels per inch (a 960-pixel-wide picture is 10
    // inches, 720 points wide); the faces' picture is stored without loss.
    static bool WritePdf(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                         const QString& path);
    // A placeable Windows metafile (".wmf") or an enhanced metafile (".emf"), drawn as the SVG
    // is (ZVGMetafile). The file is replaced whole: a failed write leaves what was there.
    static bool WriteWmf(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                         const QString& path);
    static bool WriteEmf(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                         const QString& path);
    // Plots drawn as the metafiles are (ZVGMetafile): HP-GL (or HP-GL/2 when `two`) and binary
    // CGM, replaced whole as well.
    static bool WriteHpgl(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                          const QString& path, bool two);
    static bool WriteCgm(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                         const QString& path);
    // The vector picture as SVG text, for the clipboard.
    static QByteArray SvgBytes(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height);
};
