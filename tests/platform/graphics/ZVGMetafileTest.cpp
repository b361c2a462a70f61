// Windows metafiles and the copy of a view: the files are read back by independent converters
// (wmf2svg of libwmf, emf2svg-conv of emf2svg) and must show what the SVG of the same picture
// shows; the clipboard copy leaves SVG and PNG.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGMetafile.h"
#include "platform/graphics/picture/ZVGPictureCopy.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr int kWide = 240, kHigh = 160;

ZVGCamera FrontCamera() {
    ZVGCamera c;
    c.position = {0, 0, 10};
    c.fieldWidth = 6;
    c.fieldHeight = 4;
    return c;
}

// Lines of three colours and weights, a dashed one, a filled triangle with its edges, a filled
// marker and a text: what a part's picture holds.
ZVGKey Scene(ZVGraphicsDB& db) {
    ZVGOpenSegment s(db, "/scene");
    {
        ZVGOpenSegment a(db, "lines");
        db.SetColor("lines = red");
        db.SetLineWeight(2);
        db.InsertLine({-2.5, -1.5, 0}, {2.5, 1.5, 0});
        ZVGOpenSegment b(db, "square");
        db.SetColor("lines = blue");
        db.SetLineWeight(1);
        db.InsertPolyline(
            {{-2.8f, -1.8f, 0}, {2.8f, -1.8f, 0}, {2.8f, 1.8f, 0}, {-2.8f, 1.8f, 0}, {-2.8f, -1.8f, 0}});
    }
    {
        ZVGOpenSegment d(db, "dashed");
        db.SetColor("lines = green");
        db.SetLineWeight(3);
        db.SetLinePattern("- -");
        db.InsertLine({-2.5, 1.0, 0}, {2.5, 1.0, 0});
    }
    {
        ZVGOpenSegment f(db, "face");
        db.SetColor("faces = yellow, edges = black, markers = magenta");
        db.SetVisibility("faces = on, edges = on, markers = on");
        db.InsertPolygon({{-2.0f, -1.2f, -1}, {-0.5f, -1.2f, -1}, {-1.25f, 0.2f, -1}});
        db.SetMarkerSymbol("@");
        db.SetMarkerSize(1.5f);
        db.InsertMarker({1.5, -1.0, 0});
    }
    return db.FindSegment("/scene");
}

// A picture file drawn on white at the picture's size by Qt's SVG renderer.
QImage Draw(const QString& svgPath, int width = kWide, int height = kHigh) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QSvgRenderer svg(svgPath);
    if (!svg.isValid()) return {};
    QPainter painter(&image);
    svg.render(&painter, QRectF(0, 0, width, height));
    return image;
}

bool Ink(QRgb c) {
    return std::min({qRed(c), qGreen(c), qBlue(c)}) < 160;
}

// The share of `a`'s ink pixels that have ink in `b` within `reach` pixels.
double Covered(const QImage& a, const QImage& b, int reach = 2) {
    int ink = 0, found = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!Ink(a.pixel(x, y))) continue;
            ++ink;
            bool hit = false;
            for (int dy = -reach; dy <= reach && !hit; ++dy)
                for (int dx = -reach; dx <= reach && !hit; ++dx)
                    hit = b.valid(x + dx, y + dy) && Ink(b.pixel(x + dx, y + dy));
            found += hit;
        }
    return ink == 0 ? 0.0 : double(found) / ink;
}

// Runs a converter; its output file's path, or "" when it failed.
QString Convert(const QString& program, const QStringList& arguments, const QString& output) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QFile::exists(output) ? output : QString();
}

// wmf2svg writes two things its own way: polylines without "fill:none" (SVG fills them black,
// a metafile polyline never fills) and pictures placed at their size and then scaled once more.
// Both are mended here, so that what the file holds is compared.
QString MendWmf2Svg(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    text.replace(QRegularExpression("(<polyline[^>]*style=\")"), "\\1fill:none; ");
    text.replace(QRegularExpression("(<image[^>]*)transform=\"[^\"]*\""), "\\1");
    const QString mended = path + ".mended.svg";
    QFile out(mended);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(text.toUtf8());
    return mended;
}

QString KeepDir() {
    QDir().mkpath("pictures");
    return QDir("pictures").absolutePath();
}

bool Near(QRgb a, QRgb b, int tolerance = 60) {
    return std::abs(qRed(a) - qRed(b)) < tolerance && std::abs(qGreen(a) - qGreen(b)) < tolerance &&
           std::abs(qBlue(a) - qBlue(b)) < tolerance;
}

// A colour of the named hue: its two other channels well below the named ones.
bool Hue(QRgb c, const std::string& hue) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (hue == "red") return r > g + 60 && r > b + 60;
    if (hue == "green") return g > r + 60 && g > b + 60;
    if (hue == "blue") return b > r + 60 && b > g + 60;
    if (hue == "yellow") return r > b + 60 && g > b + 60;
    if (hue == "magenta") return r > g + 60 && b > g + 60;
    return false;
}

// Whether a pixel within two of (x, y) passes.
bool Around(const QImage& image, int x, int y, const std::function<bool(QRgb)>& test) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.valid(x + dx, y + dy) && test(image.pixel(x + dx, y + dy))) return true;
    return false;
}

}  // namespace

TEST(ZVGMetafile, ConvertersShowTheSameLinesAsTheSvg) {
    ZVGraphicsDB db;
    const ZVGKey root = Scene(db);
    QTemporaryDir dir;
    const QString svg = dir.filePath("p.svg"), wmf = dir.filePath("p.WMF"), emf = dir.filePath("p.emf");
    ASSERT_TRUE(ZVGPictureWriter::WriteSvg(db, root, FrontCamera(), kWide, kHigh, svg));
    ASSERT_TRUE(ZVGPictureWriter::WriteWmf(db, root, FrontCamera(), kWide, kHigh, wmf));
    ASSERT_TRUE(ZVGPictureWriter::WriteEmf(db, root, FrontCamera(), kWide, kHigh, emf));

    const QString wmfSvg = Convert("wmf2svg", {"-o", dir.filePath("wmf.svg"), wmf}, dir.filePath("wmf.svg"));
    const QString emfSvg =
        Convert("emf2svg-conv", {"-i", emf, "-o", dir.filePath("emf.svg")}, dir.filePath("emf.svg"));
    ASSERT_FALSE(wmfSvg.isEmpty());
    ASSERT_FALSE(emfSvg.isEmpty());
    const QImage ours = Draw(svg), fromWmf = Draw(MendWmf2Svg(wmfSvg)), fromEmf = Draw(emfSvg);
    ASSERT_FALSE(fromWmf.isNull());
    ASSERT_FALSE(fromEmf.isNull());
    const QString keep = KeepDir();
    ours.save(keep + "/metafile-svg.png");
    fromWmf.save(keep + "/metafile-wmf.png");
    fromEmf.save(keep + "/metafile-emf.png");

    for (const auto& [name, other] : {std::pair{"wmf", fromWmf}, std::pair{"emf", fromEmf}}) {
        SCOPED_TRACE(name);
        EXPECT_GT(Covered(ours, other), 0.97);
        EXPECT_GT(Covered(other, ours), 0.97);
        // Colours survive: the red diagonal, the blue frame, the yellow face, the magenta marker
        // (a converter may lighten a fill; the hue stays).
        const struct {
            int x, y;
            const char* hue;
        } probes[] = {{120, 80, "red"},
                      {120, 152, "blue"},
                      {8, 80, "blue"},
                      {70, 115, "yellow"},
                      {180, 120, "magenta"}};
        for (const auto& p : probes) {
            EXPECT_TRUE(Hue(ours.pixel(p.x, p.y), p.hue)) << "svg at " << p.x << "," << p.y;
            EXPECT_TRUE(Hue(other.pixel(p.x, p.y), p.hue))
                << name << " at " << p.x << "," << p.y << " " << std::hex << other.pixel(p.x, p.y);
        }
        int dashes = 0, gaps = 0;
        for (int x = 30; x < 210; ++x) {
            const bool green = Hue(other.pixel(x, 40), "green");
            (green ? dashes : gaps) += 1;
        }
        EXPECT_GT(dashes, 40);
        EXPECT_GT(gaps, 40);
    }
}

TEST(ZVGMetafile, ClipsDashesFillsAndTransformsAsQtDraws) {
    // Whatever a painter does on the device, the converters show what Qt draws on an image. The
    // picture has a background, as the vector back end's pictures have: libwmf fits the drawn
    // extent, not the picture's, to its page.
    auto paint = [](QPainter& p) {
        p.fillRect(QRect(0, 0, kWide, kHigh), QColor(250, 250, 250));
        p.translate(20, 10);
        p.scale(2, 2);
        p.setClipRect(QRectF(10, 10, 60, 40));
        QPen dashed(Qt::red, 1.5);
        dashed.setDashPattern({4, 2});
        dashed.setCapStyle(Qt::FlatCap);
        p.setPen(dashed);
        p.drawLine(QPointF(0, 30), QPointF(100, 30));
        p.setClipping(false);
        p.setPen(QPen(Qt::blue, 0));
        p.drawEllipse(QPointF(40, 30), 25, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 0));
        QPainterPath frame;  // a frame: its inside is a hole
        frame.addRect(2, 50, 20, 14);
        frame.addRect(7, 54, 10, 6);
        p.drawPath(frame);
    };
    QImage reference(kWide, kHigh, QImage::Format_ARGB32);
    reference.fill(Qt::white);
    {
        QPainter p(&reference);
        paint(p);
    }
    QTemporaryDir dir;
    for (const auto kind : {ZVGMetafile::Kind::Windows, ZVGMetafile::Kind::Enhanced}) {
        const bool wmf = kind == ZVGMetafile::Kind::Windows;
        SCOPED_TRACE(wmf ? "wmf" : "emf");
        ZVGMetafile metafile(kind, kWide, kHigh);
        {
            QPainter p(&metafile);
            paint(p);
        }
        const QString path = dir.filePath(wmf ? "engine.wmf" : "engine.emf"), svg = path + ".svg";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(metafile.Bytes());
        f.close();
        const QString converted = wmf ? MendWmf2Svg(Convert("wmf2svg", {"-o", svg, path}, svg))
                                      : Convert("emf2svg-conv", {"-i", path, "-o", svg}, svg);
        const QImage back = Draw(converted);
        ASSERT_FALSE(back.isNull());
        back.save(KeepDir() + (wmf ? "/engine-wmf.png" : "/engine-emf.png"));
        EXPECT_GT(Covered(reference, back), 0.95);
        EXPECT_GT(Covered(back, reference), 0.95);
        // The dashes stop at the clip (device x 40 to 160 on row 70) and leave gaps.
        int red = 0, gaps = 0;
        for (int x = 0; x < kWide; ++x) {
            const bool isRed = Hue(back.pixel(x, 70), "red");
            EXPECT_TRUE(!isRed || (x >= 38 && x <= 162)) << x;
            if (x >= 42 && x <= 158) (isRed ? red : gaps) += 1;
        }
        EXPECT_GT(red, 40);
        EXPECT_GT(gaps, 20);
        EXPECT_TRUE(Hue(back.pixel(30, 113), "green"));   // the frame ...
        EXPECT_FALSE(Hue(back.pixel(44, 124), "green"));  // ... and its hole
    }
    reference.save(KeepDir() + "/engine-reference.png");
}

TEST(ZVGMetafile, HeadersOfBothKinds) {
    ZVGraphicsDB db;
    const ZVGKey root = Scene(db);
    QTemporaryDir dir;
    const QString wmf = dir.filePath("p.wmf"), emf = dir.filePath("p.emf");
    ASSERT_TRUE(ZVGPictureWriter::WriteWmf(db, root, FrontCamera(), kWide, kHigh, wmf));
    ASSERT_TRUE(ZVGPictureWriter::WriteEmf(db, root, FrontCamera(), kWide, kHigh, emf));
    QFile w(wmf), e(emf);
    ASSERT_TRUE(w.open(QIODevice::ReadOnly) && e.open(QIODevice::ReadOnly));
    const QByteArray wb = w.readAll(), eb = e.readAll();
    auto u16 = [](const QByteArray& b, int at) {
        return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8);
    };
    auto u32 = [&](const QByteArray& b, int at) { return u16(b, at) | (u16(b, at + 2) << 16); };
    // Placeable header: key, the picture in logical units at 16 a pixel, 96 pixels an inch, and
    // a checksum over its first ten words.
    EXPECT_EQ(u32(wb, 0), 0x9AC6CDD7u);
    EXPECT_EQ(u16(wb, 10), uint32_t(kWide * 16));
    EXPECT_EQ(u16(wb, 12), uint32_t(kHigh * 16));
    EXPECT_EQ(u16(wb, 14), 96u * 16);
    uint32_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= u16(wb, 2 * i);
    EXPECT_EQ(u16(wb, 20), sum);
    EXPECT_EQ(u32(wb, 22 + 6) * 2, uint32_t(wb.size() - 22));           // size in words
    EXPECT_EQ(wb.right(6), QByteArray("\x03\x00\x00\x00\x00\x00", 6));  // the end record
    // Enhanced: header record with the signature and the file's size, end record last.
    EXPECT_EQ(u32(eb, 0), 1u);
    EXPECT_EQ(u32(eb, 40), 0x464D4520u);
    EXPECT_EQ(u32(eb, 48), uint32_t(eb.size()));
    EXPECT_EQ(u32(eb, eb.size() - 20), 14u);
    // A picture too wide for 16 logical units a pixel uses fewer.
    EXPECT_EQ(ZVGMetafile(ZVGMetafile::Kind::Windows, 4000, 100).Scale(), 8);
    EXPECT_EQ(ZVGMetafile(ZVGMetafile::Kind::Enhanced, 4000, 100).Scale(), 16);
    // Nothing to draw, nothing written; an unwritable path leaves nothing.
    EXPECT_FALSE(ZVGPictureWriter::WriteEmf(db, 12345, FrontCamera(), kWide, kHigh, dir.filePath("x.emf")));
    EXPECT_FALSE(ZVGPictureWriter::WriteWmf(db, root, FrontCamera(), kWide, kHigh, dir.filePath("no/x.wmf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.emf")));
}

TEST(ZVGPictureCopy, FrameTurnsAndCropsTheView) {
    ZVGCopyRequest r;
    r.camera = FrontCamera();
    r.viewWidth = 300;
    r.viewHeight = 200;
    ZVGCamera c;
    int w = 0, h = 0;
    // The whole view grows by a pixel on each side; half of it keeps the middle.
    ASSERT_TRUE(ZVGPictureCopy::Frame(r, c, w, h));
    EXPECT_EQ(w, 302);
    EXPECT_EQ(h, 202);
    EXPECT_NEAR(c.fieldWidth, 6.0 * 302 / 300, 1e-4);
    EXPECT_NEAR(c.fieldHeight, 4.0 * 202 / 200, 1e-4);
    r.halfWidth = 0.5f;
    r.halfHeight = 0.0f;  // under half a pixel: half a pixel
    ASSERT_TRUE(ZVGPictureCopy::Frame(r, c, w, h));
    EXPECT_EQ(w, 152);
    EXPECT_EQ(h, 1);
    // A view wider than the camera's field widens the field first.
    r.viewWidth = 400;
    r.halfWidth = r.halfHeight = 1;
    ASSERT_TRUE(ZVGPictureCopy::Frame(r, c, w, h));
    EXPECT_NEAR(c.fieldWidth / c.fieldHeight, double(w) / h, 1e-4);
    EXPECT_NEAR(c.fieldHeight, 4.0 * 202 / 200, 1e-4);
    // Turns: over the top reverses view and up; about the up direction only the view.
    r.turn = 1;
    ASSERT_TRUE(ZVGPictureCopy::Frame(r, c, w, h));
    EXPECT_EQ(c.position, ZVGPoint(0, 0, -10));
    EXPECT_EQ(c.up, ZVGPoint(0, -1, 0));
    r.turn = 2;
    ASSERT_TRUE(ZVGPictureCopy::Frame(r, c, w, h));
    EXPECT_EQ(c.position, ZVGPoint(0, 0, -10));
    EXPECT_EQ(c.up, ZVGPoint(0, 1, 0));
    r.viewWidth = 0;
    EXPECT_FALSE(ZVGPictureCopy::Frame(r, c, w, h));
}

TEST(ZVGPictureCopy, ClipboardHoldsSvgAndPngAndFilesFollowTheExtension) {
    ZVGraphicsDB db;
    ZVGCopyRequest r;
    r.scene = Scene(db);
    r.camera = FrontCamera();
    r.viewWidth = kWide;
    r.viewHeight = kHigh;
    const size_t before = db.Children(db.RootKey()).size();

    // Colours kept: the copy is the view's picture, a pixel wider each side.
    ASSERT_TRUE(ZVGPictureCopy::CopyToClipboard(db, r));
    EXPECT_EQ(db.Children(db.RootKey()).size(), before);  // the copy's own segment is gone
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat("image/svg+xml"));
    EXPECT_TRUE(mime->hasImage());
    EXPECT_TRUE(mime->data("image/svg+xml").startsWith("<?xml"));
    QImage picture = qvariant_cast<QImage>(mime->imageData());
    ASSERT_EQ(picture.size(), QSize(kWide + 2, kHigh + 2));
    picture.save(KeepDir() + "/copy-colours.png");
    EXPECT_TRUE(Around(picture, 121, 81, [](QRgb c) { return Hue(c, "red"); }));

    // Black, and turned about the up direction: the diagonal now falls to the right.
    r.keepColours = false;
    r.turn = 2;
    ASSERT_TRUE(ZVGPictureCopy::CopyToClipboard(db, r));
    mime = QGuiApplication::clipboard()->mimeData();
    picture = qvariant_cast<QImage>(mime->imageData());
    picture.save(KeepDir() + "/copy-black-turned.png");
    auto black = [](QRgb c) { return Near(c, qRgb(0, 0, 0)); };
    EXPECT_TRUE(Around(picture, 121, 81, black));
    EXPECT_TRUE(Around(picture, 21, 21, black));    // the diagonal's end, now at the upper left
    EXPECT_FALSE(Around(picture, 21, 141, black));  // where it was
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            coloured +=
                std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 60;
        }
    EXPECT_EQ(coloured, 0);
    // The SVG on the clipboard shows the same picture.
    QTemporaryDir dir;
    QFile svg(dir.filePath("clip.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(mime->data("image/svg+xml"));
    svg.close();
    const QImage svgBack = Draw(svg.fileName(), picture.width(), picture.height());
    EXPECT_GT(Covered(svgBack, picture), 0.97);

    // With a path: ".WMF" in any case is a placeable Windows metafile, anything else enhanced.
    for (const char* name : {"copy.WMF", "copy.wmf", "copy.emf", "copy.pic"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        ASSERT_TRUE(ZVGPictureCopy::CopyToFile(db, r, path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(44);
        const bool wmf = QString(name).endsWith("wmf", Qt::CaseInsensitive);
        EXPECT_EQ(head.startsWith("\xD7\xCD\xC6\x9A"), wmf);
        EXPECT_EQ(!wmf && head.mid(40, 4) == " EMF", !wmf);
    }
    EXPECT_EQ(db.Children(db.RootKey()).size(), before);
    r.scene = 12345;
    EXPECT_FALSE(ZVGPictureCopy::CopyToClipboard(db, r));
    EXPECT_FALSE(ZVGPictureCopy::CopyToFile(db, r, dir.filePath("none.emf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.emf")));
}
