// Plot files of the vector back end. HP-GL and HP-GL/2 are read back by hp2xx; the binary CGM has
// no reader on Debian, so its elements are walked by a decoder written here from ISO/IEC 8632-3:
// a 16-bit header word (class 4 bits, id 7 bits, parameter length 5 bits; 31 announces a long
// form whose next word holds a continuation flag and a 15-bit length), parameters padded to an
// even length, the elements of version 1 only.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGMetafile.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Element {
    int cls = 0, id = 0;
    std::string params;
    int partitions = 1;
};

// Every element of the file, or nullopt (with the reason) when the file breaks the encoding.
std::optional<std::vector<Element>> DecodeCgm(const std::string& b, std::string& why) {
    std::vector<Element> out;
    size_t at = 0;
    auto word = [&](unsigned& w) {
        if (at + 2 > b.size()) return false;
        w = (static_cast<uint8_t>(b[at]) << 8) | static_cast<uint8_t>(b[at + 1]);
        at += 2;
        return true;
    };
    auto take = [&](size_t n, std::string& into) {
        if (at + n + (n % 2) > b.size()) return false;
        into.append(b, at, n);
        at += n + (n % 2);
        return true;
    };
    while (at < b.size()) {
        unsigned head;
        if (!word(head)) return why = "a header word is cut", std::nullopt;
        Element e;
        e.cls = static_cast<int>(head >> 12);
        e.id = static_cast<int>((head >> 5) & 0x7F);
        const unsigned length = head & 31;
        if (length < 31) {
            if (!take(length, e.params)) return why = "parameters run past the end", std::nullopt;
        } else {
            e.partitions = 0;
            for (bool more = true; more;) {
                unsigned w;
                if (!word(w)) return why = "a partition word is cut", std::nullopt;
                more = (w & 0x8000) != 0;
                if (more && (w & 0x7FFF) % 2)
                    return why = "an odd partition is followed by another", std::nullopt;
                if (!take(w & 0x7FFF, e.params)) return why = "a partition runs past the end", std::nullopt;
                ++e.partitions;
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Whether (class, id) is an element of version 1 metafiles.
bool VersionOne(const Element& e) {
    static const int last[] = {5, 13, 7, 4, 19, 35};  // highest id of classes 0-5 in version 1
    return e.cls >= 0 && e.cls <= 5 && e.id >= 1 && e.id <= last[e.cls];
}

int I16(const std::string& p, size_t at) {
    return static_cast<int16_t>((static_cast<uint8_t>(p[at]) << 8) | static_cast<uint8_t>(p[at + 1]));
}

std::string Rgb(int r, int g, int b) {
    return {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
}

ZVGCamera PlotFrontCamera() {
    ZVGCamera c;
    c.position = {0, 0, 10};
    c.fieldWidth = 6;
    c.fieldHeight = 4;
    return c;
}

// A red diagonal rising to the right, a blue frame and a yellow face.
ZVGKey PlotScene(ZVGraphicsDB& db) {
    ZVGOpenSegment s(db, "/scene");
    {
        ZVGOpenSegment a(db, "red");
        db.SetColor("lines = red");
        db.SetLineWeight(2);
        db.InsertLine({-2.5, -1.5, 0}, {2.5, 1.5, 0});
    }
    {
        ZVGOpenSegment b(db, "frame");
        db.SetColor("lines = blue");
        db.InsertPolyline(
            {{-2.8f, -1.8f, 0}, {2.8f, -1.8f, 0}, {2.8f, 1.8f, 0}, {-2.8f, 1.8f, 0}, {-2.8f, -1.8f, 0}});
    }
    ZVGOpenSegment f(db, "face");
    db.SetColor("faces = yellow");
    db.SetVisibility("faces = on, edges = off");
    db.InsertPolygon({{-2.0f, -1.2f, -1}, {-0.5f, -1.2f, -1}, {-1.25f, 0.2f, -1}});
    return db.FindSegment("/scene");
}

QByteArray Painted(ZVGMetafile::Kind kind, int width, int height,
                   const std::function<void(QPainter&)>& draw) {
    ZVGMetafile device(kind, width, height);
    QPainter painter;
    if (!painter.begin(&device)) return {};
    draw(painter);
    painter.end();
    return device.Bytes();
}

std::string ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// hp2xx's SVG of a plot: the path data drawn in the pen of the given colour.
std::vector<std::string> Hp2xxPaths(const QString& plot, const char* rgb) {
    QProcess p;
    p.start("hp2xx", {"-q", "-m", "svg", "-f", plot + ".svg", plot});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "hp2xx failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    const std::string svg = ReadAll(plot + ".svg");
    std::vector<std::string> found;
    const size_t group = svg.find(std::string("stroke:") + rgb);
    if (group == std::string::npos) return found;
    const size_t end = svg.find("</g>", group);
    for (size_t at = svg.find("<path d=\"", group); at < end; at = svg.find("<path d=\"", at + 1))
        found.push_back(svg.substr(at + 9, svg.find('"', at + 9) - at - 9));
    return found;
}

}  // namespace

TEST(ZVGPlotFile, TheCgmIsVersionOneElementsInOrderWithTheColoursAndShapesOfThePicture) {
    ZVGraphicsDB db;
    const ZVGKey root = PlotScene(db);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.cgm");
    ASSERT_TRUE(ZVGPictureWriter::WriteCgm(db, root, PlotFrontCamera(), 240, 160, path));
    std::string why;
    const auto elements = DecodeCgm(ReadAll(path), why);
    ASSERT_TRUE(elements) << why;
    ASSERT_GE(elements->size(), 6u);
    for (const Element& e : *elements) EXPECT_TRUE(VersionOne(e)) << e.cls << "/" << e.id;

    auto is = [](const Element& e, int cls, int id) { return e.cls == cls && e.id == id; };
    EXPECT_TRUE(is(elements->front(), 0, 1));                  // BEGIN METAFILE
    EXPECT_TRUE(is(elements->back(), 0, 2));                   // END METAFILE
    EXPECT_TRUE(is((*elements)[elements->size() - 2], 0, 5));  // END PICTURE
    int version = 0, pictures = 0, bodies = 0;
    std::optional<std::pair<int, int>> extent;
    std::string lineColour, fillColour;
    bool redRises = false, yellowFace = false, blueLine = false;
    for (const Element& e : *elements) {
        if (is(e, 1, 1)) version = I16(e.params, 0);
        if (is(e, 0, 3)) ++pictures;
        if (is(e, 0, 4)) ++bodies;
        if (is(e, 2, 6)) {
            ASSERT_EQ(e.params.size(), 8u);
            EXPECT_EQ(I16(e.params, 0), 0);
            EXPECT_EQ(I16(e.params, 2), 0);
            extent = std::pair{I16(e.params, 4), I16(e.params, 6)};
        }
        if (is(e, 5, 4)) lineColour = e.params.substr(0, 3);
        if (is(e, 5, 23)) fillColour = e.params.substr(0, 3);
        if (is(e, 4, 1)) {  // POLYLINE: VDC pairs, y upwards
            ASSERT_EQ(e.params.size() % 4, 0u);
            ASSERT_GE(e.params.size(), 8u);
            const int x0 = I16(e.params, 0), y0 = I16(e.params, 2);
            const int x1 = I16(e.params, e.params.size() - 4), y1 = I16(e.params, e.params.size() - 2);
            if (lineColour == Rgb(255, 0, 0)) redRises = redRises || (x1 > x0 && y1 > y0);
            if (lineColour == Rgb(0, 0, 255)) blueLine = true;
        }
        if (is(e, 4, 9)) {  // CELL ARRAY: P, Q, R, nx, ny, precision, mode, then padded rows
            ASSERT_GE(e.params.size(), 20u);
            const int nx = I16(e.params, 12), ny = I16(e.params, 14);
            EXPECT_EQ(I16(e.params, 16), 8);
            EXPECT_EQ(I16(e.params, 18), 1);
            const size_t row = 3 * nx + (3 * nx) % 2;
            ASSERT_EQ(e.params.size(), 20 + row * ny);
            for (int y = 0; y < ny && !yellowFace; ++y)
                for (int x = 0; x < nx && !yellowFace; ++x)
                    yellowFace = e.params.substr(20 + y * row + 3 * x, 3) == Rgb(255, 255, 0);
        }
        if (is(e, 4, 8)) {  // POLYGON SET: (x, y, edge flag), each outline closed by its last flag
            ASSERT_EQ(e.params.size() % 6, 0u);
            const int flag = I16(e.params, e.params.size() - 2);
            EXPECT_TRUE(flag == 2 || flag == 3);
            yellowFace = yellowFace || fillColour == Rgb(255, 255, 0);
        }
    }
    EXPECT_EQ(version, 1);
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(bodies, 1);
    ASSERT_TRUE(extent);
    EXPECT_EQ(extent->first * 160, extent->second * 240);  // the picture's aspect
    EXPECT_TRUE(redRises);
    EXPECT_TRUE(blueLine);
    EXPECT_TRUE(yellowFace);
}

TEST(ZVGPlotFile, ALongCgmElementIsWrittenInPartitions) {
    // 10,000 points are 40,000 bytes of VDC: more than one partition holds.
    QPolygonF zigzag;
    for (int i = 0; i < 10000; ++i) zigzag << QPointF(i * 0.05, (i % 2) * 10.0 + 5);
    const QByteArray bytes = Painted(ZVGMetafile::Kind::Cgm, 600, 40, [&](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.drawPolyline(zigzag);
    });
    std::string why;
    const auto elements = DecodeCgm(bytes.toStdString(), why);
    ASSERT_TRUE(elements) << why;
    size_t points = 0;
    int partitioned = 0;
    for (const Element& e : *elements)
        if (e.cls == 4 && e.id == 1) {
            points += e.params.size() / 4;
            partitioned += e.partitions > 1;
        }
    EXPECT_EQ(points, 10000u);
    EXPECT_EQ(partitioned, 1);
}

TEST(ZVGPlotFile, Hp2xxReadsTheLinesAndFillsOfBothDialects) {
    ZVGraphicsDB db;
    const ZVGKey root = PlotScene(db);
    QTemporaryDir dir;
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two ? "HP-GL/2" : "HP-GL");
        const QString path = dir.filePath(two ? "p.hpgl2" : "p.hpgl");
        ASSERT_TRUE(ZVGPictureWriter::WriteHpgl(db, root, PlotFrontCamera(), 240, 160, path, two));
        const std::string text = ReadAll(path);
        EXPECT_EQ(text.find("SP0;"), text.size() - 4);  // the pen is put away at the end only
        EXPECT_FALSE(Hp2xxPaths(path, "rgb(255,0,0)").empty());
        EXPECT_FALSE(Hp2xxPaths(path, "rgb(0,0,255)").empty());
        // The yellow face, which the vector back end sends as a picture: hatched row by row.
        EXPECT_FALSE(Hp2xxPaths(path, "rgb(255,255,0)").empty()) << text;
    }
}

TEST(ZVGPlotFile, HatchingStaysInsideTheFilledShape) {
    // A 100 x 50 pixel rectangle at (20, 30) in a 200 x 100 picture: in plotter units (ten to a
    // pixel, y upwards) x 200-1200 and y 200-700.
    const QByteArray bytes = Painted(ZVGMetafile::Kind::HpGl, 200, 100, [](QPainter& p) {
        p.fillRect(QRectF(20, 30, 100, 50), QColor(0, 0, 255));
        p.fillRect(QRectF(0, 0, 200, 100).adjusted(150, 0, 0, 0), Qt::white);  // paper: not drawn
    });
    const std::string text = bytes.toStdString();
    EXPECT_EQ(text.rfind("IN;SP4;", 0), 0u) << text.substr(0, 40);
    int strokes = 0;
    for (size_t at = text.find("PU"); at != std::string::npos; at = text.find("PU", at + 1)) {
        int x0, y0, x1, y1;
        if (std::sscanf(text.c_str() + at, "PU%d,%d;PD%d,%d;", &x0, &y0, &x1, &y1) != 4) continue;
        ++strokes;
        EXPECT_EQ(y0, y1);
        EXPECT_GE(std::min(x0, x1), 200);
        EXPECT_LE(std::max(x0, x1), 1200);
        EXPECT_GT(y0, 200);
        EXPECT_LT(y0, 700);
    }
    EXPECT_EQ(strokes, 50);  // one a picture pixel
}

TEST(ZVGPlotFile, HpGl2FillsInPolygonModeThatHp2xxFills) {
    const QByteArray bytes = Painted(ZVGMetafile::Kind::HpGl2, 200, 100, [](QPainter& p) {
        QPainterPath ring;  // a square with a square hole
        ring.addRect(QRectF(20, 20, 60, 60));
        ring.addRect(QRectF(40, 40, 20, 20));
        p.fillPath(ring, QColor(0, 0, 255));
    });
    const std::string text = bytes.toStdString();
    // Both outlines in one polygon, closed, then filled.
    const size_t start = text.find("PM0;"), end = text.find("PM2;FP;");
    ASSERT_NE(start, std::string::npos) << text;
    ASSERT_NE(end, std::string::npos) << text;
    int closed = 0;
    for (size_t at = text.find("PM1;", start); at < end; at = text.find("PM1;", at + 1)) ++closed;
    EXPECT_EQ(closed, 2) << text;
    QTemporaryDir dir;
    const QString path = dir.filePath("fill.hpgl2");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    EXPECT_FALSE(Hp2xxPaths(path, "rgb(0,0,255)").empty());
}
